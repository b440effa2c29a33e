// MotorDeepgram: transcreve pela API de áudio gravado de um serviço hospedado que separa falantes.
//
// Um POST <url>/listen por peça, com o áudio cru no corpo lido do disco em blocos e "Authorization: Token
// <chave>". Parâmetros: model (sempre; padrão nova-3), language=pt-BR, punctuate, smart_format, utterances,
// diarize (o separarFalantes do trabalho), o vocabulário como keyterm (só nos modelos Nova-3; até 100
// termos e uns 500 tokens, os limites documentados) e mip_opt_out=true (fora do programa de melhoria de
// modelos do fornecedor: o áudio de uma audiência não serve de treino). O serviço aceita até 2 GB por
// pedido: o áudio não é cortado antes disso. Tentativas e frases de erro: pedido_motor.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "servico-referencia/motor.h"

namespace verbeta::referencia {

inline constexpr const char* kUrlDeepgram = "https://api.deepgram.com/v1";

Resultado<std::unique_ptr<Motor>> CriarMotorDeepgram(const ConfigMotor& config);

// Os termos do vocabulário que cabem nos limites do keyterm, na ordem dada.
std::vector<std::string> TermosChave(const std::vector<std::string>& vocabulario);

// A consulta (depois de "?") do pedido.
std::string ConsultaDeepgram(const std::string& modelo, const Opcoes& opcoes);

}  // namespace verbeta::referencia
