// Da resposta verbose_json de um motor de transcrição ao resultado do serviço, sem rede nem disco.
//
// Cada segmento com texto vira uma fala (texto aparado, ids "s1", "s2"...). As palavras (a lista "words"
// do topo, ou as de cada segmento quando o topo não traz nenhuma) vão para a fala cujo intervalo contém o
// meio da palavra (sem fala que o contenha: a mais próxima), sem o espaço que o motor põe antes de cada
// palavra, com "probability" como confiança. Rótulos "speaker" viram "Falante 1", "Falante 2"... na ordem
// em que aparecem (um segmento sem rótulo numa resposta com rótulos é um falante à parte); sem rótulos,
// um só falante. Tempos ficam em [0, duração], os inícios das falas nunca voltam e o fim nunca fica antes
// do início; as palavras ficam dentro da sua fala, cada uma começando no fim da anterior ou depois.
// O resultado sempre passa pela validação do documento.
#pragma once

#include <string_view>

#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"

namespace verbeta::referencia {

// `duracaoS`: a duração do arquivo enviado; sem ela (0, negativa ou não finita) vale a da resposta, e sem
// esta os tempos só não ficam negativos. Erro quando a resposta não é JSON, não tem a lista "segments" ou
// traz um tempo ausente ou não finito.
Resultado<ResultadoTranscricao> LerRespostaMotor(std::string_view corpo, double duracaoS);

}  // namespace verbeta::referencia
