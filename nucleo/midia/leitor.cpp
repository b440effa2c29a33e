// Leitura de arquivo com read(2), repetida quando interrompida por sinal.
#include "nucleo/midia/leitor.h"

#include <unistd.h>

#include <cerrno>

namespace verbeta {

LeitorArquivo::~LeitorArquivo() {
  if (fd_ >= 0) ::close(fd_);
}

Resultado<std::size_t> LeitorArquivo::Ler(char* destino, std::size_t tamanho) {
  for (;;) {
    ssize_t n = ::read(fd_, destino, tamanho);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return Falha(ErroSistema(errno, "read", nome_));
  }
}

}  // namespace verbeta
