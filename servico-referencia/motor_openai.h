// MotorOpenAI: transcreve por um servidor da API de transcrição compatível com a da OpenAI.
//
// Um POST <url>/audio/transcriptions por peça, com o áudio lido do disco em blocos direto para o corpo
// multipart (o arquivo nunca fica inteiro na memória); tentativas e frases de erro em pedido_motor.h. O
// pedido depende do modelo: whisper-1 e os outros recebem verbose_json com tempos de palavras e de
// segmentos e o vocabulário como prompt; um modelo cujo nome termina em "-diarize" recebe diarized_json
// com chunking_strategy=auto, sem prompt nem granularidades, em peças de até 1.390 s, e separa falantes.
// Um modelo que recusa verbose_json (400 "unsupported_value" em response_format) ou responde sem tempos
// termina o trabalho com uma frase que o nomeia. A peça inteira, esperas incluídas, cabe no prazo da peça.
// A chave só vai no cabeçalho Authorization. Sem estado mutável: vários fios podem transcrever ao mesmo tempo.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "servico-referencia/motor.h"

namespace verbeta::referencia {

// O motor da configuração "openai"; erro quando falta a URL ou ela ou a chave não servem.
Resultado<std::unique_ptr<Motor>> CriarMotorOpenAI(const ConfigMotor& config);

// O campo "prompt": o vocabulário unido por ", ", cortado nos primeiros 800 caracteres sem partir palavra.
std::string PromptDoVocabulario(const std::vector<std::string>& vocabulario);

// O maior trecho que os modelos que separam falantes aceitam é 1.400 s; a folga cobre o corte por pacotes.
inline constexpr double kMaiorPecaDiarizeS = 1390;

bool ModeloDiarize(std::string_view modelo);

}  // namespace verbeta::referencia
