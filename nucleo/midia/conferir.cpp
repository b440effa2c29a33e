// ConferirPacote e ConferirInstalado: o SHA-256 de cada arquivo contra o esperado.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "nucleo/base/sha256.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/registro_ferramentas.h"

namespace verbeta {

namespace {

constexpr std::size_t kMaxRegistro = 1 << 20;

std::optional<std::string> LerPequeno(const std::filesystem::path& caminho) {
  int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string texto;
  char bloco[8192];
  for (;;) {
    ssize_t n = ::read(fd, bloco, sizeof bloco);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || texto.size() + static_cast<std::size_t>(n) > kMaxRegistro) {
      ::close(fd);
      if (n == 0) return texto;
      return std::nullopt;
    }
    texto.append(bloco, static_cast<std::size_t>(n));
  }
}

}  // namespace

Resultado<void> ConferirPacote(const std::filesystem::path& arquivo, std::string_view sha256) {
  auto sha = shaArquivo(arquivo);
  if (!sha) return Falha(sha.error());
  if (*sha != sha256) return Falha("A preparação de áudio foi interrompida: verificação do download falhou.");
  return {};
}

bool ConferirInstalado(const std::filesystem::path& pastaFerramentas) {
  auto texto = LerPequeno(pastaFerramentas / kRegistroFerramentas);
  if (!texto) return false;
  auto registro = LerRegistro(*texto, kNomesPlataforma);
  if (!registro) return false;
  for (const auto& [nome, sha] : *registro) {
    if (!ConferirPacote(pastaFerramentas / nome, sha)) return false;
  }
  return true;
}

}  // namespace verbeta
