// A resposta da API de transcrição compatível com a da OpenAI (verbose_json e diarized_json), sem rede nem disco.
//
// verbose_json: "segments" (com "words" por segmento, "probability" como confiança, nos servidores
// baseados no Whisper) e/ou "words" no topo (a API hospedada, sem confiança). diarized_json: "segments"
// com "speaker" e sem palavras. Servidores baseados no Whisper-X põem "speaker" nos segmentos e deixam sem
// tempos as palavras com algarismos. Um segmento que o próprio decodificador marca como silêncio
// ("no_speech_prob" > 0,6 com "avg_logprob" ≤ −1, a regra do decodificador do Whisper) é texto inventado e
// fica de fora, com as suas palavras. Uma resposta só com "text" (os modelos que não dão tempos) é um erro
// que nomeia o modelo; um 200 com "error" é o erro dele. O resto das regras: resposta_motor.h.
#pragma once

#include <string>
#include <string_view>

#include "servico-referencia/resposta_motor.h"

namespace verbeta::referencia {

inline constexpr double kSemFalaMinima = 0.6;
inline constexpr double kLogprobMaxima = -1.0;

// A mensagem de quando `modelo` não dá os tempos das falas.
std::string ModeloSemTempos(const std::string& modelo);

Resultado<ResultadoTranscricao> LerRespostaOpenAI(std::string_view corpo, double duracaoS, bool separarFalantes = true,
                                                  const std::string& modelo = "");

}  // namespace verbeta::referencia
