// A resposta da API de áudio gravado de um serviço hospedado que separa falantes (POST /listen), sem rede nem disco.
//
// Forma documentada: {"metadata":{"duration":...}, "results":{"channels":[{"alternatives":[{"transcript",
// "confidence","words":[...]}]}], "utterances":[{"start","end","confidence","transcript","speaker",
// "words":[{"word","start","end","confidence","speaker","punctuated_word"}]}]}}, tempos em segundos e
// falantes numerados a partir de 0. Com "utterances" (pedidas sempre), cada uma é uma fala; sem elas, as
// palavras do primeiro canal são agrupadas em falas. O texto das palavras é "punctuated_word" quando há.
#pragma once

#include <string_view>

#include "servico-referencia/resposta_motor.h"

namespace verbeta::referencia {

Resultado<ResultadoTranscricao> LerRespostaDeepgram(std::string_view corpo, double duracaoS, bool separarFalantes);

}  // namespace verbeta::referencia
