// Cabeçalhos sem distinção de maiúsculas, o fechamento dos arquivos servidos e as respostas de erro em texto.
#include "app/http.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace verbeta {

namespace {

bool MesmoNome(std::string_view a, std::string_view b) {
  // The cast to unsigned char keeps tolower defined for bytes above 127; names of different length
  // never match.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string ValorCabecalho(const Cabecalhos& cabecalhos, std::string_view nome) {
  for (const auto& [n, v] : cabecalhos) {
    // Only the first match counts; later duplicates are ignored.
    if (MesmoNome(n, nome)) return v;
  }
  return {};
}

ArquivoAberto::~ArquivoAberto() {
  if (fd_ >= 0) ::close(fd_);
}

void RespostaHttp::Definir(std::string_view nome, std::string valor) {
  // Removing every case variant first leaves exactly one header with this name.
  Remover(nome);
  cabecalhos.emplace_back(std::string(nome), std::move(valor));
}

void RespostaHttp::Remover(std::string_view nome) {
  std::erase_if(cabecalhos, [&](const auto& c) { return MesmoNome(c.first, nome); });
}

RespostaHttp ErroEmTexto(RespostaHttp r, int status, std::string_view mensagem) {
  r.status = status;
  // The old length would describe the replaced body; the file is dropped and semCorpo cleared, so
  // the message becomes the body even when the original response was for a HEAD.
  r.Remover("Content-Length");
  r.Definir("Content-Type", "text/plain; charset=utf-8");
  r.Definir("X-Content-Type-Options", "nosniff");
  r.corpo = std::string(mensagem) + "\n";
  r.arquivo.reset();
  r.semCorpo = false;
  return r;
}

RespostaHttp NaoEncontrado() { return ErroEmTexto({}, 404, "404 page not found"); }

}  // namespace verbeta
