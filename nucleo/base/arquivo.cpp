// Abertura sem bloqueio com conferência do tipo, leitura inteira de arquivos pequenos e escrita completa.
#include "nucleo/base/arquivo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace verbeta {

// Skipping a self-move keeps the descriptor from being closed and then adopted. Otherwise the
// current fd is closed before the other's is taken, and the other is left at -1.
Descritor& Descritor::operator=(Descritor&& outro) noexcept {
  if (this != &outro) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(outro.fd_, -1);
  }
  return *this;
}

Descritor::~Descritor() {
  if (fd_ >= 0) ::close(fd_);
}

Resultado<std::optional<Descritor>> AbrirComumSeExistir(const std::filesystem::path& caminho) {
  // O_NONBLOCK só muda algo para FIFOs e dispositivos, que são recusados logo abaixo.
  int fd = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int numero = errno;
    // Only ENOENT counts as absent; any other open failure, such as a permission error, is
    // returned as an error.
    if (numero == ENOENT) return std::optional<Descritor>();
    return Falha(ErroSistema(numero, "open", caminho.string()));
  }
  // The fd is wrapped at once, so it is closed on the fstat and type-check failure paths.
  Descritor aberto(fd);
  struct stat info;
  if (::fstat(fd, &info) != 0) return Falha(ErroSistema(errno, "fstat", caminho.string()));
  // The type is checked on the open descriptor, not the path, so the file checked is the very one
  // that will be read.
  if (!S_ISREG(info.st_mode)) return Falha(Erro::Sistema("open " + caminho.string() + ": não é um arquivo comum."));
  return std::optional<Descritor>(std::move(aberto));
}

Resultado<Descritor> AbrirComum(const std::filesystem::path& caminho) {
  auto aberto = AbrirComumSeExistir(caminho);
  if (!aberto) return Falha(aberto.error());
  // Turns absence into the same ENOENT error that open would have reported.
  if (!*aberto) return Falha(ErroSistema(ENOENT, "open", caminho.string()));
  return std::move(**aberto);
}

Resultado<std::size_t> LerBloco(int fd, char* destino, std::size_t tamanho, const std::filesystem::path& caminho) {
  for (;;) {
    // A return of 0 passes through as end of file; only EINTR is retried.
    ssize_t n = ::read(fd, destino, tamanho);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return Falha(ErroSistema(errno, "read", caminho.string()));
  }
}

Resultado<void> EscreverTudo(int fd, std::string_view bytes, const std::filesystem::path& caminho) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Falha(ErroSistema(errno, "write", caminho.string()));
    }
    // write may take fewer bytes than asked, so the loop moves past what was written and sends the
    // rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Resultado<std::optional<std::string>> LerArquivoPequeno(const std::filesystem::path& caminho, std::size_t limite) {
  auto aberto = AbrirComumSeExistir(caminho);
  if (!aberto) return Falha(aberto.error());
  if (!*aberto) return std::optional<std::string>();
  std::string conteudo;
  // A 64 KiB block on the stack; the loop ends at the first read that returns 0.
  char bloco[1 << 16];
  for (;;) {
    auto n = LerBloco((*aberto)->fd(), bloco, sizeof bloco, caminho);
    if (!n) return Falha(n.error());
    if (*n == 0) return std::optional<std::string>(std::move(conteudo));
    // Comparing against limite minus the current size cannot underflow, because the size never
    // exceeds limite, and it cannot overflow when limite is the size_t maximum. For example, with
    // limite 99999 and reads of 65536 and 34464 bytes, the second read fails because 34464 > 99999
    // − 65536 = 34463.
    if (*n > limite - conteudo.size()) return Falha(Erro::Sistema("read " + caminho.string() + ": arquivo grande demais."));
    conteudo.append(bloco, *n);
  }
}

}  // namespace verbeta
