// MidiaServico::Inspecionar: extensão, tipo do arquivo, sondagem do ffprobe e SHA-256 numa só leitura.
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "nucleo/base/processo.h"
#include "nucleo/base/sha256.h"
#include "nucleo/midia/argumentos.h"
#include "nucleo/midia/caminho_ferramenta.h"
#include "nucleo/midia/extensao.h"
#include "nucleo/midia/leitor_contexto.h"
#include "nucleo/midia/midia_servico.h"
#include "nucleo/midia/saidas_ferramentas.h"

namespace verbeta {

namespace {

// Cap on the ffprobe output that Sondar reads, 16 << 20 = 16 MiB.
constexpr std::size_t kMaxSondagem = 16 << 20;

// Cancelado, o erro é o do cancelamento, não o da ferramenta que morreu por causa dele.
Erro FalhaOuCancelamento(const Ctx& ctx, const char* mensagem) {
  if (auto ok = ctx->Verificar(); !ok) return ok.error();
  return Erro::Mensagem(mensagem);
}

// Runs ffprobe on the path rather than on the open descriptor and parses its output with
// LerSondagem; failing to create or start the process, read its output, wait for it, or get a
// successful exit all give the same message, or the cancellation error when the context was
// cancelled.
Resultado<Sondagem> Sondar(const Ctx& ctx, const std::filesystem::path& ffprobe, const std::filesystem::path& original) {
  constexpr const char* kFalhou = "Não foi possível conferir este arquivo com o leitor de mídia.";
  auto proc = Processo::Criar();
  if (!proc || !proc->Iniciar(ctx, ffprobe, ArgumentosSondagem(CaminhoParaFerramenta(original))))
    return Falha(FalhaOuCancelamento(ctx, kFalhou));
  // The output is read to the end before Esperar is called.
  auto saida = proc->LerTudo(kMaxSondagem);
  auto fim = proc->Esperar();
  if (!saida || !fim || !fim->Sucesso()) return Falha(FalhaOuCancelamento(ctx, kFalhou));
  return LerSondagem(*saida);
}

// Hashes in 1 MiB blocks from the descriptor's current offset, which is still 0 because nothing
// read it before; leitorContexto checks for cancellation before every block, and a read of 0 bytes
// ends the loop with the hex digest.
Resultado<std::string> Digesto(const Ctx& ctx, Leitor& arquivo) {
  leitorContexto leitor(arquivo, ctx);
  Sha256 sha;
  std::vector<char> bloco(1 << 20);
  for (;;) {
    auto n = leitor.Ler(bloco.data(), bloco.size());
    if (!n) return Falha(n.error());
    if (*n == 0) return sha.Hex();
    sha.Acrescentar(bloco.data(), *n);
  }
}

}  // namespace

Resultado<Midia> MidiaServico::Inspecionar(const Ctx& ctx, const std::filesystem::path& original) const {
  if (!ExtensaoAceita(original.string())) return Falha("Formato não suportado. Escolha um arquivo de áudio ou vídeo.");

  // O_NONBLOCK: abrir um FIFO sem escritor travaria aqui, antes de descobrir que não é um arquivo.
  int fd = ::open(original.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Falha("Não foi possível abrir a mídia original.");
  // From here on, every early return closes fd through the LeitorArquivo destructor.
  LeitorArquivo arquivo(fd, original.string());

  struct stat info;
  // fstat looks at the descriptor already opened, so the file checked is the same one that is
  // hashed; once it is known to be regular, the flags are reset to 0 to drop O_NONBLOCK, and
  // sequential read-ahead is requested.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return Falha("Escolha um arquivo de mídia.");
  ::fcntl(fd, F_SETFL, 0);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // Probing comes before hashing, so a file that is not media fails before the whole file is read.
  auto sondagem = Sondar(ctx, Ffprobe, original);
  if (!sondagem) return Falha(sondagem.error());
  if (!sondagem->Valida()) return Falha("Este arquivo não contém áudio com duração válida.");

  auto sha = Digesto(ctx, arquivo);
  if (!sha) return Falha(sha.error());
  // Only the file name is kept, not the full path.
  return Midia{.Arquivo = original.filename().string(), .DuracaoS = sondagem->DuracaoS, .SHA256 = *sha};
}

}  // namespace verbeta
