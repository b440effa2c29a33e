// MidiaServico::Saida e Extrair: a escolha do codificador e a conversão com progresso.
#include <system_error>

#include "nucleo/base/processo.h"
#include "nucleo/midia/argumentos.h"
#include "nucleo/midia/caminho_ferramenta.h"
#include "nucleo/midia/midia_servico.h"
#include "nucleo/midia/saidas_ferramentas.h"

namespace verbeta {

namespace {

// The encoder list is read with a 4 MiB cap.
constexpr std::size_t kMaxCodificadores = 4 << 20;

}  // namespace

// Runs ffmpeg -encoders and chooses the extension from its output. The extension is appended to
// the string rather than replacing one, so raiz/"audio" becomes "audio.ogg", and a dot already in
// the name is kept.
Resultado<std::filesystem::path> MidiaServico::Saida(const Ctx& ctx, const std::filesystem::path& semExtensao) const {
  // Cancellation is reported in preference to the generic unavailable message.
  auto indisponivel = [&]() -> Erro {
    if (auto ok = ctx->Verificar(); !ok) return ok.error();
    return Erro::Mensagem("Preparador de áudio indisponível.");
  };
  auto proc = Processo::Criar();
  if (!proc || !proc->Iniciar(ctx, Ffmpeg, ArgumentosCodificadores())) return Falha(indisponivel());
  // All output is read before Esperar, so the child never sits blocked on a full pipe while the
  // parent waits for it to exit.
  auto lista = proc->LerTudo(kMaxCodificadores);
  auto fim = proc->Esperar();
  if (!lista || !fim || !fim->Sucesso()) return Falha(indisponivel());
  auto extensao = ExtensaoDaSaida(*lista);
  if (!extensao) return Falha(extensao.error());
  return std::filesystem::path(semExtensao.string() + *extensao);
}

Resultado<void> MidiaServico::Extrair(const Ctx& ctx, const std::filesystem::path& original,
                                      const std::function<void(double)>& progresso, double duracaoS,
                                      const std::filesystem::path& saida) const {
  auto proc = Processo::Criar();
  if (!proc) return Falha(proc.error());
  // Both paths are made absolute, so a name starting with "-" or "proto:" is read as a file and
  // not as an option or a protocol.
  auto args = ArgumentosExtracao(CaminhoParaFerramenta(original), CaminhoParaFerramenta(saida));
  if (!proc->Iniciar(ctx, Ffmpeg, args)) return Falha("Não foi possível iniciar a preparação do áudio.");

  bool leituraOk = true;
  for (;;) {
    auto linha = proc->LerLinha();
    if (!linha) {
      leituraOk = false;
      break;
    }
    // An empty optional marks the end of output. Lines that ProgressoDaLinha cannot turn into a
    // fraction are skipped.
    if (!*linha) break;
    if (progresso) {
      if (auto fracao = ProgressoDaLinha(**linha, duracaoS)) progresso(*fracao);
    }
  }
  // The process is always waited on, even after a read error, so it is reaped before the result is
  // decided.
  auto fim = proc->Esperar();
  if (leituraOk && fim && fim->Sucesso()) {
    // The final 1.0 is reported only when reading and the exit both succeeded.
    if (progresso) progresso(1.0);
    return {};
  }

  std::error_code ec;
  // Any partial output is removed, and the error code is ignored, so a missing file is not an
  // error.
  std::filesystem::remove(saida, ec);
  // A cancelled context returns its own error instead of the extraction message.
  if (auto ok = ctx->Verificar(); !ok) return ok;
  return Falha("Não foi possível extrair o áudio deste arquivo.");
}

}  // namespace verbeta
