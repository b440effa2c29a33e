// Leitura da linha de comando do serviço de referência.
//
//   servico-referencia [--porta N] [--pasta DIR] [--prefixo /CAMINHO] [--fila N] [--passos N] [--falha REGRA]...
//                      [--motor roteiro|openai|deepgram|assemblyai] [--motor-url BASE] [--motor-modelo NOME]
//                      [--motor-limite-mb N] [--motor-limite-s N] [--motor-sobreposicao-s N] [--motor-paralelo N]
//                      [--motor-prazo-s N]
//
// O token exigido dos clientes vem da variável de ambiente VBT_SERVICO_TOKEN, e a chave de acesso do motor
// de VBT_MOTOR_CHAVE (nunca da linha de comando, que outros usuários da máquina veem); sem o token, o
// serviço aceita qualquer cliente.
#pragma once

#include <string>
#include <vector>

#include "nucleo/base/erro.h"
#include "servico-referencia/servico.h"

namespace verbeta::referencia {

extern const char* const kUsoServico;

Resultado<ConfigServico> LerLinhaComando(const std::vector<std::string>& argumentos, const char* token,
                                         const char* chaveMotor = nullptr);

}  // namespace verbeta::referencia
