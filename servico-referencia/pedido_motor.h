// Pedidos HTTP a um motor de transcrição: tentativas, esperas e a frase de cada resposta de erro.
//
// 429, 5xx e conexões que caem ou cortam a resposta são repetidos até 5 tentativas, esperando 1, 2, 4 e 8
// vezes `esperaBase` (ou o Retry-After do motor, até 60 vezes ela). Terminam na hora: 401/403 (a chave),
// 429 com "insufficient_quota" (conta sem crédito: repetir não adianta), 400/422 no áudio ou no pedido
// (modelo, parâmetro), 404 e outros. A frase leva o texto de erro do próprio motor, cortado e sem a chave;
// a chave nunca aparece em mensagem nenhuma.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"
#include "nucleo/base/http.h"
#include "servico-referencia/motor.h"

namespace verbeta::referencia {

// Uma ida ao motor: a resposta, ou a falha da conexão; `local` marca uma falha daqui (ler o áudio), que
// não se repete.
struct EnvioMotor {
  Resultado<RespostaHttp> resposta = std::unexpected(Erro::Mensagem(""));
  bool local = false;
};

// Uma resposta fora de 2xx: a frase para o usuário e se vale tentar de novo.
struct AvaliacaoFalha {
  bool repetir = false;
  Erro erro = Erro::Mensagem("");
  std::optional<std::chrono::seconds> retryAfter{};
};
AvaliacaoFalha AvaliarFalha(const RespostaHttp& r, std::string_view chave);

// Repete `enviar` conforme as regras acima; devolve a resposta 2xx lida inteira. `especial` pode dar a
// frase de uma resposta de erro que só o motor sabe ler (vem antes da avaliação comum).
Resultado<RespostaHttp> PedirComTentativas(
    const Ctx& ctx, const ConfigMotor& config, const std::function<EnvioMotor(const Ctx&)>& enviar,
    const std::function<std::optional<Erro>(const RespostaHttp&)>& especial = {});

// O erro de uma peça interrompida: o do contexto de fora, ou o do prazo da peça.
Erro PecaInterrompida(const Ctx& ctxDeFora, int prazoS);

// Os segundos de um Retry-After (número de segundos ou data HTTP, relativa a `agora`); nada quando não lê.
std::optional<std::chrono::seconds> LerRetryAfter(std::string_view valor, std::time_t agora);

// Sem caracteres de controle: o valor vai num cabeçalho e não pode abrir outro.
bool TextoDeCabecalho(std::string_view s);

// A configuração comum dos motores hospedados: URL válida (ou a padrão do fornecedor), chave e modelo que
// cabem num cabeçalho ou num parâmetro.
Resultado<ConfigMotor> ConferirConfigHospedado(ConfigMotor config, const std::string& urlPadrao,
                                               const std::string& modeloPadrao);

}  // namespace verbeta::referencia
