// Erro e Resultado<T>: falhas como valores, com o tipo que diz ao chamador o que fazer.
//
// Um Erro leva o texto mostrado ao usuário (uma frase completa em português, ou o texto do próprio
// sistema) e o seu tipo: cancelamento, prazo esgotado, erro do serviço (com codigo e status HTTP),
// erro do sistema ou uma mensagem simples. Nenhuma exceção atravessa módulos: quem chama uma
// biblioteca que lança captura ali e devolve um Erro.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace verbeta {

enum class TipoErro {
  Mensagem,      // falha já descrita por uma frase para o usuário
  Sistema,       // falha do sistema operacional ou de uma biblioteca, com o texto dela
  Cancelado,     // a operação foi cancelada pelo seu Contexto
  PrazoEsgotado, // o prazo do Contexto terminou
  Servico,       // resposta de erro do serviço de transcrição ou falha de comunicação com ele
};

class Erro {
 public:
  static Erro Mensagem(std::string texto) { return Erro(TipoErro::Mensagem, std::move(texto)); }
  static Erro Sistema(std::string texto) { return Erro(TipoErro::Sistema, std::move(texto)); }
  static Erro Cancelado();
  static Erro PrazoEsgotado();
  // status 0 quando não houve resposta HTTP (falha de rede, tempo esgotado).
  static Erro Servico(std::string texto, std::string codigo, int status) {
    Erro e(TipoErro::Servico, std::move(texto));
    e.codigo_ = std::move(codigo);
    e.status_ = status;
    return e;
  }

  TipoErro tipo() const { return tipo_; }
  const std::string& texto() const { return texto_; }
  const std::string& codigo() const { return codigo_; }
  int status() const { return status_; }
  bool cancelado() const { return tipo_ == TipoErro::Cancelado || tipo_ == TipoErro::PrazoEsgotado; }

  bool operator==(const Erro&) const = default;

 private:
  Erro(TipoErro tipo, std::string texto) : tipo_(tipo), texto_(std::move(texto)) {}

  TipoErro tipo_;
  std::string texto_;
  std::string codigo_;
  int status_ = 0;
};

template <class T = void>
using Resultado = std::expected<T, Erro>;

// Atalho para devolver uma falha: `return Falha(Erro::Mensagem("..."));`.
inline std::unexpected<Erro> Falha(Erro erro) { return std::unexpected<Erro>(std::move(erro)); }
inline std::unexpected<Erro> Falha(std::string mensagem) { return Falha(Erro::Mensagem(std::move(mensagem))); }

// Traduz um errno em Erro do sistema, no formato "<operação> <caminho>: <texto do sistema>".
Erro ErroSistema(int numero, std::string_view operacao, std::string_view caminho);

}  // namespace verbeta
