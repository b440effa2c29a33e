// Fronteiras e cabeçalhos das partes de um corpo multipart.
#include "nucleo/api/multipart.h"

#include "nucleo/base/id.h"

namespace verbeta {

namespace {

// Aspas e barras escapadas, quebras de linha fora: um nome nunca abre outro cabeçalho.
std::string Citado(std::string_view texto) {
  // Quotes and backslashes get a backslash. CR and LF are dropped, so "a\nb" becomes "ab".
  std::string saida = "\"";
  for (char c : texto) {
    if (c == '\r' || c == '\n') continue;
    if (c == '"' || c == '\\') saida += '\\';
    saida += c;
  }
  return saida + "\"";
}

}  // namespace

EscritorMultipart::EscritorMultipart(std::string fronteira, Destino destino)
    : fronteira_(std::move(fronteira)), destino_(std::move(destino)) {}

// Two NovoID values are concatenated into one boundary.
std::string EscritorMultipart::NovaFronteira() { return NovoID() + NovoID(); }

Resultado<void> EscritorMultipart::abrirParte(const std::string& cabecalhos) {
  // Only the first delimiter lacks a leading CRLF. For later parts that CRLF terminates the
  // previous part's content.
  std::string texto = (primeira_ ? "--" : "\r\n--") + fronteira_ + "\r\n" + cabecalhos + "\r\n";
  primeira_ = false;
  return destino_(texto);
}

Resultado<void> EscritorMultipart::Campo(std::string_view nome, std::string_view valor) {
  if (auto ok = abrirParte("Content-Disposition: form-data; name=" + Citado(nome) + "\r\n"); !ok) return ok;
  return destino_(valor);
}

Resultado<void> EscritorMultipart::Arquivo(std::string_view nome, std::string_view nomeArquivo, std::string_view tipo) {
  return abrirParte("Content-Disposition: form-data; name=" + Citado(nome) + "; filename=" + Citado(nomeArquivo) +
                    "\r\nContent-Type: " + std::string(tipo) + "\r\n");
}

Resultado<void> EscritorMultipart::Fechar() {
  // If no part was opened, the closing delimiter also omits the leading CRLF.
  return destino_((primeira_ ? "--" : "\r\n--") + fronteira_ + "--\r\n");
}

}  // namespace verbeta
