// FerramentasDoSistema: o ffmpeg e o ffprobe da distribuição, achados no PATH e conferidos rodando.
#include <unistd.h>

#include <string>

#include "nucleo/base/processo.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/nomes_ferramentas.h"

namespace verbeta {

namespace {

constexpr const char* kIndisponivel = "Preparador de áudio indisponível.";

// O primeiro executável com esse nome nas pastas do PATH.
std::optional<std::filesystem::path> ProcurarNoPath(std::string_view nome) {
  // With PATH unset, a fixed default list of system folders is searched.
  const char* path = std::getenv("PATH");
  std::string pastas = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t inicio = 0;
  // Using <= lets the entry after the last ':' be processed, including an empty one. "a::b" yields
  // "a", "" and "b".
  while (inicio <= pastas.size()) {
    auto fim = pastas.find(':', inicio);
    if (fim == std::string::npos) fim = pastas.size();
    std::string pasta = pastas.substr(inicio, fim - inicio);
    inicio = fim + 1;
    // Pasta vazia é a atual: não se procura programa ali.
    if (pasta.empty() || pasta.front() != '/') continue;
    auto candidato = std::filesystem::path(pasta) / nome;
    std::error_code ec;
    // The candidate must be a regular file with execute permission. Filesystem errors are ignored,
    // so an unreadable folder is simply passed over, and the search goes on to the next folder.
    if (std::filesystem::is_regular_file(candidato, ec) && ::access(candidato.c_str(), X_OK) == 0) return candidato;
  }
  return std::nullopt;
}

// Finds the program and then runs it with -version, reading up to 64 KiB of output. It is accepted
// only if the output was read and the process exited successfully.
Resultado<std::filesystem::path> Conferir(const Ctx& ctx, std::string_view nome) {
  auto caminho = ProcurarNoPath(nome);
  if (!caminho) return Falha(kIndisponivel);
  auto proc = Processo::Criar();
  bool ok = proc && proc->Iniciar(ctx, *caminho, {"-version"});
  if (ok) {
    auto saida = proc->LerTudo(64 * 1024);
    auto fim = proc->Esperar();
    ok = saida && fim && fim->Sucesso();
  }
  if (!ok) {
    // If the context was cancelled, that error is returned instead of the unavailable message.
    if (auto cancelado = ctx->Verificar(); !cancelado) return Falha(cancelado.error());
    return Falha(kIndisponivel);
  }
  return *caminho;
}

}  // namespace

// ffprobe is searched only once ffmpeg has been found and run successfully.
Resultado<Ferramentas> FerramentasDoSistema(const Ctx& ctx) {
  auto ffmpeg = Conferir(ctx, kNomesPlataforma.ffmpeg);
  if (!ffmpeg) return Falha(ffmpeg.error());
  auto ffprobe = Conferir(ctx, kNomesPlataforma.ffprobe);
  if (!ffprobe) return Falha(ffprobe.error());
  return Ferramentas{*ffmpeg, *ffprobe};
}

}  // namespace verbeta
