// ConferirPacote e ConferirInstalado: o SHA-256 de cada arquivo contra o esperado.
#include "nucleo/base/arquivo.h"
#include "nucleo/base/sha256.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/registro_ferramentas.h"

namespace verbeta {

namespace {

// The registry is read with a 1 MiB cap.
constexpr std::size_t kMaxRegistro = 1 << 20;

}  // namespace

Resultado<void> ConferirPacote(const Ctx& ctx, const std::filesystem::path& arquivo, std::string_view sha256) {
  auto sha = shaArquivo(ctx, arquivo);
  if (!sha) return Falha(sha.error());
  // The digest is compared as an exact string, so an expected value in uppercase hex never
  // matches.
  if (*sha != sha256) return Falha("A preparação de áudio foi interrompida: verificação do download falhou.");
  return {};
}

bool ConferirInstalado(const Ctx& ctx, const std::filesystem::path& pastaFerramentas) {
  auto texto = LerArquivoPequeno(pastaFerramentas / kRegistroFerramentas, kMaxRegistro);
  // A read error, or no registry file at all, counts as not installed and does not report an
  // error.
  if (!texto || !*texto) return false;
  auto registro = LerRegistro(**texto, kNomesPlataforma);
  if (!registro) return false;
  // Every file named in the registry must hash to its recorded value; any mismatch, missing file
  // or cancellation returns false. Files left out of the registry are never checked.
  for (const auto& [nome, sha] : *registro) {
    if (!ConferirPacote(ctx, pastaFerramentas / nome, sha)) return false;
  }
  return true;
}

}  // namespace verbeta
