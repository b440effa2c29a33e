// O envio num só pedido: o corpo multipart é escrito por um segundo fio num tubo que o pedido lê.
#include <fcntl.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "nucleo/api/cliente.h"
#include "nucleo/api/multipart.h"
#include "nucleo/api/tubo.h"
#include "nucleo/midia/progresso_writer.h"

namespace verbeta {

using namespace std::chrono_literals;

namespace {

// Each read takes at most 256 KiB. The buffer is allocated once per attempt and reused for every
// block.
constexpr std::size_t kBloco = 256 * 1024;

// The suffix check is case-sensitive, so "c.M4A" and "d.m4a.ogg" both fall through to audio/ogg.
std::string TipoAudio(const std::filesystem::path& arquivo) {
  return arquivo.string().ends_with(".m4a") ? "audio/mp4" : "audio/ogg";
}

// O corpo inteiro: o campo "opcoes", depois o arquivo lido uma vez, em blocos, conferindo o cancelamento
// antes de cada leitura.
Resultado<void> EscreverCorpo(const Ctx& ctx, EscritorMultipart& corpo, const std::filesystem::path& arquivo,
                              const std::string& opcoes, std::int64_t tamanho, const Cliente::FnProgresso& progresso) {
  // The file is opened before any part is written, so an open failure leaves the pipe with no body
  // bytes. O_CLOEXEC keeps the descriptor out of any exec'd child.
  int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Falha(ErroSistema(errno, "open", arquivo.string()));
  // This closes the descriptor on every return path, including the early error returns below.
  struct Fechar {
    int fd;
    ~Fechar() { ::close(fd); }
  } fechar{fd};

  // Parts go out in a fixed order: the options field, then the audio part headers, then the raw
  // file bytes.
  if (auto ok = corpo.Campo("opcoes", opcoes); !ok) return ok;
  if (auto ok = corpo.Arquivo("audio", arquivo.filename().string(), TipoAudio(arquivo)); !ok) return ok;
  // The counter is fed only with blocks that the body has already accepted, so a failed write is
  // never reported as progress.
  progressoWriter contador(tamanho, progresso);
  std::vector<char> bloco(kBloco);
  for (;;) {
    // Cancellation is checked before every read. An EINTR retry loops back here too, so it is
    // checked again.
    if (auto ok = ctx->Verificar(); !ok) return ok;
    ssize_t n = ::read(fd, bloco.data(), bloco.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Falha(ErroSistema(errno, "read", arquivo.string()));
    if (n == 0) break;
    std::string_view lido(bloco.data(), static_cast<std::size_t>(n));
    if (auto ok = corpo.Escrever(lido); !ok) return ok;
    contador.Escrever(lido);
  }
  // The closing boundary is written only after end of file. An early return leaves the body
  // unterminated.
  return corpo.Fechar();
}

}  // namespace

// Each attempt builds a fresh pipe and a fresh boundary. A writer thread pushes the body into the
// pipe while the request reads from it. `escrito`, `enviado` and `id` are shared by reference and
// read only after the thread has joined.
Resultado<std::string> Cliente::enviarUmaVez(const Ctx& ctx, const FnProgresso& progresso,
                                             const std::filesystem::path& arquivo, std::int64_t tamanho,
                                             const std::string& opcoes, std::string_view chave) const {
  Tubo tubo;
  EscritorMultipart corpo(EscritorMultipart::NovaFronteira(), [&tubo](std::string_view b) { return tubo.Escrever(b); });
  Resultado<void> escrito;
  Resultado<void> enviado;
  std::string id;
  {
    // jthread joins in its destructor at the end of the block, so `escrito` is read only after the
    // writer has finished.
    std::jthread escritor([&] {
      escrito = EscreverCorpo(ctx, corpo, arquivo, opcoes, tamanho, progresso);
      // On failure the body's error is handed to the pipe's write side. On success nothing is
      // passed, which marks a normal end.
      tubo.FecharEscrita(escrito ? std::nullopt : std::optional<Erro>(escrito.error()));
    });
    Corpo leitor{.leitor = [&tubo](char* destino, std::size_t n) { return tubo.Ler(destino, n); }};
    // The factory clears `id` each time it builds a destination, so no stale id survives into a
    // new parse.
    enviado = pedido(ctx, "POST", "/v1/transcricoes", leitor, corpo.TipoConteudo(), chave, [&] {
      id.clear();
      return json::Destino::Objeto([&id](std::string_view n) {
        return json::MesmoNome(n, "id") ? json::Destino::Texto(id) : json::Destino::Ignorar();
      });
    });
    // Solta o escritor se ele ainda espera o pedido levar bytes; o fio termina antes da próxima tentativa.
    tubo.FecharLeitura();
  }
  // The request's error wins over the writer's. A dropped connection also makes the writer fail,
  // and that failure is secondary.
  if (!enviado) return Falha(enviado.error());
  if (!escrito) return Falha(escrito.error());
  return id;
}

// The size and the options are checked once. Up to three attempts follow, with pauses of 300 ms
// and then 600 ms.
Resultado<std::string> Cliente::Enviar(const Ctx& ctx, const FnProgresso& progresso,
                                       const std::filesystem::path& arquivo, const Opcoes& opcoes,
                                       std::string_view chave) const {
  std::error_code ec;
  auto tamanho = std::filesystem::file_size(arquivo, ec);
  if (ec) return Falha(ErroSistema(ec.value(), "stat", arquivo.string()));
  // The limit is inclusive. A file of exactly 200 MiB passes, while 200 MiB + 1 byte is refused
  // before any request.
  if (tamanho > static_cast<std::uintmax_t>(limites::kArquivoUnico))
    return Falha(ErroAPI{"arquivo_grande_demais", "O áudio preparado ultrapassa 200 MB.", 413}.ComoErro());
  // The options JSON is encoded once and reused by every attempt.
  auto json = CodificarOpcoes(opcoes);
  if (!json) return Falha(json.error());

  for (int tentativa = 1;; ++tentativa) {
    auto r = enviarUmaVez(ctx, progresso, arquivo, static_cast<std::int64_t>(tamanho), *json, chave);
    if (r) {
      // An empty id counts as a failure and is not retried.
      if (r->empty()) return Falha("O servidor não devolveu a identificação do trabalho.");
      return r;
    }
    // Example: 503, 503, then success gives attempts 1, 2 and 3, with pauses of 300 ms and 600 ms.
    // A 413 stops after attempt 1.
    if (!repetivel(r) || ctx->Cancelado() || tentativa == 3) return r;
    // If the pause itself fails, the loop ends with that error and no further attempt is made.
    if (auto p = pausar(ctx, tentativa * 300ms); !p) return Falha(p.error());
  }
}

}  // namespace verbeta
