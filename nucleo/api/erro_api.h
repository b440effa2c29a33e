// ErroAPI: o erro do serviço de transcrição e deste cliente, e a regra que decide se uma chamada se repete.
//
// Como Erro, um ErroAPI é do tipo Servico: o texto é a Mensagem, com codigo e status. Status é o HTTP
// que produziu o erro, ou 0 para o erro relatado dentro de um trabalho remoto. Falhas sem resposta do
// serviço (rede, prazo) não são ErroAPI: são mensagens simples, e por isso repetíveis.
#pragma once

#include <optional>
#include <string>

#include "nucleo/base/erro.h"
#include "nucleo/json/leitor.h"

namespace verbeta {

struct ErroAPI {
  std::string Codigo{};
  std::string Mensagem{};
  int Status = 0;  // não vai para o JSON

  const std::string& Error() const { return Mensagem; }
  Erro ComoErro() const { return Erro::Servico(Mensagem, Codigo, Status); }
  // O ErroAPI contido no erro, quando ele é do serviço.
  static std::optional<ErroAPI> De(const Erro& erro);
};

// Se a chamada que falhou com esse erro pode ser tentada de novo: toda falha que não é do serviço, e as
// do serviço com status 429 ou de 500 para cima.
bool repetivel(const Erro& erro);
template <class T>
bool repetivel(const Resultado<T>& r) {
  return !r && repetivel(r.error());
}

// O corpo de erro do serviço, {"erro":{"codigo":...,"mensagem":...}}, lido de até 64 KiB: qualquer falha
// de leitura é ignorada e a mensagem vazia vira `mensagemPadrao`.
ErroAPI ErroDoCorpo(std::string_view corpo, int status, std::string_view mensagemPadrao);

json::Destino DestinoDe(ErroAPI& e);

// Mensagens que o cliente dá ao usuário.
namespace mensagens {
inline constexpr const char* kConexaoCaiu = "A conexão caiu. Confira a rede para tentar novamente.";
inline constexpr const char* kRespostaInterrompida = "A resposta foi interrompida. Confira a rede para tentar novamente.";
inline constexpr const char* kRespostaInvalida = "Resposta inválida do servidor.";
inline constexpr const char* kServidorNaoConcluiu = "O servidor não pôde concluir a solicitação.";
inline constexpr const char* kConexaoCaiuEnvio = "A conexão caiu durante o envio. O progresso confirmado será retomado.";
inline constexpr const char* kProgressoInvalido = "O servidor devolveu um progresso de envio inválido.";
inline constexpr const char* kEnvioNaoContinuou = "Não foi possível continuar o envio.";
}  // namespace mensagens

}  // namespace verbeta
