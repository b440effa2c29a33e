// Cortador: divide um áudio longo em peças menores que o limite do motor, com o ffmpeg, sem recodificar.
//
// Mede o áudio com o ffprobe, procura silêncios (silencedetect) só nas janelas de corte do plano
// (plano_cortes.h), todas num mesmo ffmpeg, corta tudo numa passada do muxer de segmentos (cópia do fluxo)
// e acha o início real de cada peça: um corte por cópia cai na fronteira de um pacote, e o decodificador de
// uma peça pode descartar amostras do começo dela. O início de uma peça no áudio inteiro é o tempo do seu
// primeiro pacote no original (relatado pelo muxer) mais o que a peça descarta antes da primeira amostra
// (medido com o ffprobe na primeira peça; o cabeçalho que o define é o mesmo em todas).
// Os processos são mortos quando o Contexto é cancelado. Roda no fio de quem chama.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"
#include "nucleo/midia/ferramentas.h"

namespace verbeta::referencia {

struct PecaAudio {
  std::string arquivo;     // nome do arquivo na pasta das peças
  double inicioS = 0;      // onde o áudio decodificado da peça começa no áudio inteiro
  double duracaoS = 0;
  std::int64_t bytes = 0;
};

// A duração do arquivo pelo contêiner, em segundos.
Resultado<double> MedirDuracao(const Ctx& ctx, const Ferramentas& ferramentas, const std::filesystem::path& audio);

// Corta `audio` (de `bytes` bytes, com a extensão do seu formato) em peças de até `limiteBytes` e, quando
// dado, `limiteS` segundos, dentro de `pasta` (criada se faltar): "peca-001<extensao>", "peca-002<extensao>"...
// Quando alguma peça passa do limite (a taxa de bits variou), corta de novo com peças menores.
// Com `sobreposicaoS`, cada peça depois da primeira começa esse tanto antes do corte que a abre: o muxer
// corta também nesses pontos ("trecho-*") e cada peça é a cópia encadeada dos seus trechos.
Resultado<std::vector<PecaAudio>> CortarAudio(const Ctx& ctx, const Ferramentas& ferramentas,
                                              const std::filesystem::path& audio, std::int64_t bytes,
                                              std::int64_t limiteBytes, const std::string& extensao,
                                              const std::filesystem::path& pasta, double limiteS = 0,
                                              double sobreposicaoS = 0);

}  // namespace verbeta::referencia
