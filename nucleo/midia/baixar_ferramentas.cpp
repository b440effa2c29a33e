// BaixarFerramentas: usa a instalação intacta ou baixa o pacote fixado e o instala.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "nucleo/base/arquivo.h"
#include "nucleo/base/id.h"
#include "nucleo/base/pastas.h"
#include "nucleo/midia/download.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/nomes_ferramentas.h"
#include "nucleo/midia/pacote_fixado.h"
#include "nucleo/midia/progresso_writer.h"

namespace verbeta {

namespace {

// O arquivo do download, criado só quando chega a resposta 200 e apagado em toda saída.
class ArquivoTemporario {
 public:
  // Only the folder is stored; no file exists until Criar succeeds.
  explicit ArquivoTemporario(const std::filesystem::path& pasta) : pasta_(pasta) {}
  // Every exit from BaixarFerramentas passes through here. An open descriptor is closed, and the
  // file is unlinked if Criar ever succeeded, including after the installation has been attempted.
  ~ArquivoTemporario() {
    Fechar();
    if (!caminho_.empty()) ::unlink(caminho_.c_str());
  }
  // Copies are disabled because two owners would close and unlink the same file.
  ArquivoTemporario(const ArquivoTemporario&) = delete;
  ArquivoTemporario& operator=(const ArquivoTemporario&) = delete;

  // The callback opens with O_CREAT|O_EXCL and mode 0600, so an existing name makes it fail with
  // errno instead of reusing a file. The path is stored only on success, so the destructor never
  // unlinks a name it did not create.
  Resultado<void> Criar() {
    auto criado = CriarComNomeAleatorio(pasta_, "ffmpeg-download-", ".zip", "open", [this](const auto& p) {
      fd_ = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      return fd_ < 0 ? errno : 0;
    });
    if (!criado) return Falha(criado.error());
    caminho_ = *criado;
    return {};
  }

  // Valid only after Criar; BaixarArquivo guarantees that order by calling aoIniciar before the
  // first block.
  Resultado<void> Escrever(std::string_view bloco) { return EscreverTudo(fd_, bloco, caminho_); }

  // Repeatable: fd_ is reset to -1 before the result is checked, so the destructor's second call
  // does nothing, and a close error is reported with the file path.
  Resultado<void> Fechar() {
    if (fd_ < 0) return {};
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) return Falha(ErroSistema(errno, "close", caminho_.string()));
    return {};
  }

  bool Criado() const { return !caminho_.empty(); }
  const std::filesystem::path& caminho() const { return caminho_; }

 private:
  std::filesystem::path pasta_;
  std::filesystem::path caminho_;
  int fd_ = -1;
};

}  // namespace

// An empty fixado address makes Fixado() false, which selects the tools found on the PATH.
PacoteFerramentas PacoteFixado() {
  return PacoteFerramentas{fixado::kEnderecoFerramentas, fixado::kSha256Ferramentas, fixado::kTamanhoFerramentas};
}

Resultado<Ferramentas> BaixarFerramentas(const Ctx& ctx, const std::filesystem::path& pastaDados,
                                         const std::function<void(double)>& progresso) {
  const auto pacote = PacoteFixado();
  if (!pacote.Fixado()) return FerramentasDoSistema(ctx);
  return BaixarFerramentas(pacote, ctx, pastaDados, progresso);
}

Resultado<Ferramentas> BaixarFerramentas(const PacoteFerramentas& pacote, const Ctx& ctx,
                                         const std::filesystem::path& pastaDados,
                                         const std::function<void(double)>& progresso) {
  const auto pasta = pastaDados / kPastaFerramentas;
  const Ferramentas ferramentas{pasta / kNomesPlataforma.ffmpeg, pasta / kNomesPlataforma.ffprobe};
  // An installation whose registry and hashes still match is returned at once, with no
  // cancellation check and no network access.
  if (ConferirInstalado(ctx, pasta)) return ferramentas;
  // Cancellation is checked before any folder is created or request is sent.
  if (auto ok = ctx->Verificar(); !ok) return Falha(ok.error());
  if (auto ok = CriarPastas(pastaDados); !ok) return Falha(ok.error());

  ArquivoTemporario arquivo(pastaDados);
  progressoWriter contador(pacote.Tamanho, progresso);
  // The limit is one byte above the pinned size. A body longer than pinned is then read past that
  // size and fails the SHA-256 check; cut at exactly Tamanho, a valid package with trailing bytes
  // would hash as the pinned one and pass.
  auto baixado = BaixarArquivo(
      ctx, pacote.Endereco, pacote.Tamanho + 1, [&] { return arquivo.Criar(); },
      [&](std::string_view bloco) -> Resultado<void> {
        // The block is written to disk before progress is counted, so progress covers only stored
        // bytes, and a write error stops the transfer.
        if (auto ok = arquivo.Escrever(bloco); !ok) return ok;
        contador.Escrever(bloco);
        return {};
      });
  if (!baixado) return Falha(baixado.error());
  // Closing here, before installation, reports close errors and leaves the whole file on disk for
  // hashing; the destructor later removes it.
  if (auto ok = arquivo.Fechar(); !ok) return Falha(ok.error());
  if (auto ok = InstalarPacote(ctx, arquivo.caminho(), pasta, pacote.SHA256); !ok) return Falha(ok.error());
  return ferramentas;
}

}  // namespace verbeta
