// Leitura em blocos do arquivo que vai no corpo de um pedido.
#include "servico-referencia/corpo_arquivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace verbeta::referencia {

Resultado<std::shared_ptr<CorpoArquivo>> CorpoArquivo::Abrir(const std::filesystem::path& caminho) {
  // O_CLOEXEC keeps the descriptor out of child processes.
  int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Falha(ErroSistema(errno, "open", caminho.string()));
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    // errno is saved before close, which could overwrite it.
    int e = errno;
    ::close(fd);
    return Falha(ErroSistema(e, "stat", caminho.string()));
  }
  // The size is fixed at open time, and the reader delivers exactly that many bytes. The
  // constructor is private, so make_shared cannot reach it and the object is created with new.
  return std::shared_ptr<CorpoArquivo>(new CorpoArquivo(fd, static_cast<std::int64_t>(st.st_size), caminho));
}

CorpoArquivo::~CorpoArquivo() { ::close(fd_); }

LeitorCorpo CorpoArquivo::Leitor() {
  // Resets the counters and rewinds, so each new reader sends the file again from the start. The
  // lambda captures `this`, so the object must outlive the reader.
  lidos_ = 0;
  falhou_ = false;
  ::lseek(fd_, 0, SEEK_SET);
  return [this](char* destino, std::size_t tamanho) -> Resultado<std::size_t> {
    // Never reads past the size measured at open. Example: 1000 bytes, 900 read, 4096 asked gives
    // 100.
    const auto quer = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(tamanho), bytes_ - lidos_));
    // Returns 0 once all the bytes were delivered, which ends the body.
    if (quer == 0) return std::size_t{0};
    for (;;) {
      ssize_t n = ::read(fd_, destino, quer);
      if (n < 0 && errno == EINTR) continue;
      // End of file before the measured size means the file got shorter. Either failure is kept in
      // Falhou().
      if (n <= 0) {
        falhou_ = true;
        if (n < 0) return Falha(ErroSistema(errno, "read", caminho_.string()));
        return Falha("O áudio " + caminho_.filename().string() + " encolheu durante o envio.");
      }
      lidos_ += n;
      // A short read is returned as is. The caller asks again for the rest.
      return static_cast<std::size_t>(n);
    }
  };
}

}  // namespace verbeta::referencia
