// Textos fixos dos erros de cancelamento e a tradução de errno.
#include "nucleo/base/erro.h"

#include <cstring>

namespace verbeta {

Erro Erro::Cancelado() { return Erro(TipoErro::Cancelado, "Operação cancelada."); }

Erro Erro::PrazoEsgotado() { return Erro(TipoErro::PrazoEsgotado, "Tempo esgotado."); }

Erro ErroSistema(int numero, std::string_view operacao, std::string_view caminho) {
  char buffer[256];
  // strerror_r do GNU devolve o texto, que pode não estar no buffer.
  const char* texto = strerror_r(numero, buffer, sizeof buffer);
  std::string mensagem(operacao);
  if (!caminho.empty()) mensagem.append(" ").append(caminho);
  return Erro::Sistema(mensagem.append(": ").append(texto));
}

}  // namespace verbeta
