// Gravação atômica: temporário, fsync, rename.
#include "nucleo/documento/gravar_atomico.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "nucleo/base/arquivo.h"
#include "nucleo/base/id.h"
#include "nucleo/base/pastas.h"

namespace verbeta {

namespace {

// Depois do rename, sincroniza a pasta para que a troca sobreviva a uma queda de energia.
void SincronizarPasta(const std::filesystem::path& pasta) {
  // An empty parent path means the destination is relative to the current directory, so "." is
  // synced. A failure to open is ignored because the rename has already succeeded.
  int fd = ::open(pasta.empty() ? "." : pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Resultado<void> GravarAtomico(const std::filesystem::path& destino, std::string_view bytes) {
  const auto pasta = destino.parent_path();
  if (auto ok = CriarPastas(pasta); !ok) return ok;

  int fd = -1;
  // O_EXCL makes creation fail if the random name already exists, and the callback returns errno
  // so CriarComNomeAleatorio can report it.
  auto criado = CriarComNomeAleatorio(pasta, ".vbt-", "", "open", [&fd](const std::filesystem::path& p) {
    fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd < 0 ? errno : 0;
  });
  if (!criado) return Falha(criado.error());
  const std::filesystem::path& temporario = *criado;

  Resultado<void> resultado;
  // The mode is set to 0600 explicitly because the mode given to open is reduced by the umask.
  if (::fchmod(fd, 0600) != 0) resultado = Falha(ErroSistema(errno, "chmod", temporario.string()));
  if (resultado) resultado = EscreverTudo(fd, bytes, temporario);
  if (resultado && ::fsync(fd) != 0) resultado = Falha(ErroSistema(errno, "sync", temporario.string()));
  // close runs even after an earlier failure so the descriptor is released. Its own error is
  // reported only if nothing failed before.
  if (::close(fd) != 0 && resultado) resultado = Falha(ErroSistema(errno, "close", temporario.string()));
  if (resultado && ::rename(temporario.c_str(), destino.c_str()) != 0)
    resultado = Falha(ErroSistema(errno, "rename", destino.string()));
  if (!resultado) {
    ::unlink(temporario.c_str());
    return resultado;
  }
  SincronizarPasta(pasta);
  return {};
}

}  // namespace verbeta
