// O envio retomável: criação, conferência do offset, partes de 4 MiB lidas na sua posição e conclusão.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <vector>

#include "nucleo/api/cliente.h"
#include "nucleo/documento/validacao.h"

namespace verbeta {

using namespace std::chrono_literals;

namespace {

// Plain message errors, not ErroAPI, so callers find no service status on them; this one covers a
// bad id or an echoed byte count that differs from the file.
constexpr const char* kIdentificacaoInvalida = "Identificação do envio inválida.";
// Returned both when the recorded byte count differs from the file and when the file ends before a
// part is fully read.
constexpr const char* kAudioMudou = "O áudio preparado mudou. Selecione o arquivo novamente.";
constexpr const char* kOffsetMaior = "Progresso confirmado maior que o arquivo.";
constexpr const char* kParteInvalida = "Confirmação de parte inválida.";
constexpr const char* kConcluidoSemId = "Trabalho concluído sem identificação.";

// O arquivo aberto durante todo o envio.
class ArquivoAberto {
 public:
  // Closes only a descriptor that Abrir actually opened.
  ~ArquivoAberto() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Takes the size with fstat on the opened descriptor, so it belongs to the same file the reads
  // use. A FIFO, directory or other non-regular file is refused with EISDIR.
  Resultado<std::int64_t> Abrir(const std::filesystem::path& caminho) {
    fd_ = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return Falha(ErroSistema(errno, "open", caminho.string()));
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Falha(ErroSistema(errno, "stat", caminho.string()));
    if (!S_ISREG(st.st_mode)) return Falha(ErroSistema(EISDIR, "open", caminho.string()));
    caminho_ = caminho.string();
    return static_cast<std::int64_t>(st.st_size);
  }
  // Lê exatamente `tamanho` bytes a partir de `posicao`.
  Resultado<void> Ler(char* destino, std::size_t tamanho, std::int64_t posicao) {
    while (tamanho > 0) {
      // pread reads at the given position without moving any shared offset, so a part can be
      // reread after a retry; short reads loop until the part is full.
      ssize_t n = ::pread(fd_, destino, tamanho, static_cast<off_t>(posicao));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Falha(ErroSistema(errno, "read", caminho_));
      if (n == 0) return Falha(kAudioMudou);  // o arquivo encolheu no meio do envio
      destino += n;
      tamanho -= static_cast<std::size_t>(n);
      posicao += n;
    }
    return {};
  }

 private:
  int fd_ = -1;
  std::string caminho_;
};

// Parses Upload-Offset into a non-negative count. A missing header, an empty value, trailing text,
// a negative number or overflow all end as an ErroAPI with status 400.
Resultado<std::int64_t> LerOffset(std::optional<std::string_view> valor) {
  std::int64_t n = -1;
  // Inteiro decimal com sinal: "+5" vale 5; o "-" de um negativo cai na recusa abaixo.
  std::string_view texto = valor.value_or("");
  // The '+' is stripped only when a digit follows, so "+-0" still fails instead of becoming "-0",
  // which from_chars would read as zero.
  if (texto.starts_with('+') && texto.size() > 1 && texto[1] >= '0' && texto[1] <= '9') texto.remove_prefix(1);
  if (!texto.empty()) {
    auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    // from_chars must consume the whole text: "12x" stops at 'x' and is refused.
    if (ec != std::errc() || fim != texto.data() + texto.size()) n = -1;
  }
  if (n < 0) return Falha(ErroAPI{"requisicao_invalida", mensagens::kProgressoInvalido, 400}.ComoErro());
  return n;
}

}  // namespace

Resultado<std::int64_t> Cliente::offset(const Ctx& ctx, std::string_view metodo, std::string_view caminho,
                                        std::int64_t deslocamento, std::string_view parte) const {
  // Each call gets its own deadline derived from ctx, so cancelling ctx still interrupts a slow
  // part.
  auto limite = Contexto::ComPrazo(ctx, limites::kPrazoParte);
  PedidoHttp p;
  p.metodo = metodo;
  p.url = base_ + std::string(caminho);
  if (auto ok = ValidarUrlHttp(p.url); !ok) return Falha(ok.error());
  // Sent even when the token is empty.
  p.cabecalhos.push_back({"Authorization", "Bearer " + token_});
  // Only PATCH carries the part, its content type and its start offset; HEAD goes out with no
  // body.
  if (metodo == "PATCH") {
    p.cabecalhos.push_back({"Content-Type", "application/offset+octet-stream"});
    p.cabecalhos.push_back({"Upload-Offset", std::to_string(deslocamento)});
    p.corpo = parte;
  }
  p.prazo = limites::kPrazoPedido;
  p.limiteCorpo = 0;
  p.limiteCorpoErro = limites::kCorpoErro;

  auto r = ExecutarHttp(limite, p);
  if (!r) {
    // A cancel passes through unchanged. Every other transport failure becomes the upload
    // lost-connection message, which the callers retry.
    if (r.error().tipo() == TipoErro::Cancelado) return Falha(r.error());
    return Falha(mensagens::kConexaoCaiuEnvio);
  }
  // Any non-success status, redirects included, becomes an ErroAPI built from the body with a
  // generic fallback text.
  if (!r->Sucesso()) return Falha(ErroDoCorpo(r->corpo, r->status, mensagens::kEnvioNaoContinuou).ComoErro());
  return LerOffset(r->Cabecalho("Upload-Offset"));
}

Resultado<std::string> Cliente::EnviarRetomavel(const Ctx& ctx, const FnPersistir& persistir,
                                                const std::filesystem::path& arquivo, const Opcoes& opcoes,
                                                UploadPersistido persistido, const FnProgresso& progresso) const {
  // A second pass happens only after the service forgot a resumed upload; that pass starts with an
  // empty record and so cannot restart again.
  for (;;) {
    UploadPersistido estado = persistido;
    bool retomado = !estado.ID.empty();

    ArquivoAberto arq;
    auto tamanho = arq.Abrir(arquivo);
    if (!tamanho) return Falha(tamanho.error());
    // An empty file or one over the resumable limit fails locally with 413, before any request.
    if (*tamanho == 0 || *tamanho > limites::kArquivoRetomavel)
      return Falha(ErroAPI{"arquivo_grande_demais", "O áudio preparado deve ter até 300 MiB.", 413}.ComoErro());

    if (!retomado) {
      UploadPersistido criado;
      auto ok = JSON(
          ctx, "POST", "/v1/uploads",
          [&](json::EscritorJson& e) {
            e.InicioObjeto();
            e.Membro("bytes"), e.Inteiro(*tamanho);
            e.Membro("opcoes"), Escrever(e, opcoes);
            e.FimObjeto();
          },
          [&] {
            // Resetting the record each time the destination is built keeps a repeated parse from
            // mixing fields of two responses.
            criado = UploadPersistido{};
            return DestinoDe(criado);
          });
      if (!ok) return Falha(ok.error());
      // The service must return a valid id and echo the same byte count; for example, bytes 999
      // for a 1000-byte file is refused.
      if (!IdentificadorValido(criado.ID) || criado.Bytes != *tamanho) return Falha(kIdentificacaoInvalida);
      estado = criado;
      // The new upload is persisted before any data goes out, so a later run can resume it.
      if (auto p = persistir(estado.ID, estado.Offset, estado.Bytes); !p) return Falha(p.error());
    }
    // For a resumed record, a different byte count means the audio changed since it was recorded.
    if (estado.Bytes != *tamanho) return Falha(kAudioMudou);

    const std::string caminho = "/v1/uploads/" + SegmentoUrl(estado.ID);
    // A conferência do offset: o que o serviço confirma é a única verdade sobre o progresso.
    auto conferir = [&]() -> Resultado<std::int64_t> {
      Resultado<std::int64_t> r;
      for (int tentativa = 1;; ++tentativa) {
        r = offset(ctx, "HEAD", caminho, 0, {});
        if (r) break;
        if (!repetivel(r) || ctx->Cancelado() || tentativa == 3) return r;
        if (auto p = pausar(ctx, 300ms); !p) return Falha(p.error());
      }
      if (*r > *tamanho) return Falha(kOffsetMaior);
      estado.Offset = *r;
      if (auto p = persistir(estado.ID, estado.Offset, estado.Bytes); !p) return Falha(p.error());
      return r;
    };

    if (auto c = conferir(); !c) {
      auto api = ErroAPI::De(c.error());
      // Only a 404 on a resumed upload restarts; on an upload just created it is returned as is.
      if (!(retomado && api && api->Status == 404)) return Falha(c.error());
      // O serviço esqueceu o envio: recomeça uma vez, com um envio novo.
      if (auto p = persistir("", 0, 0); !p) return Falha(p.error());
      persistido = UploadPersistido{};
      continue;
    }

    // One buffer serves the whole upload, sized to a part or to the file if smaller, for example
    // 3000 bytes for a 3000-byte file.
    std::vector<char> buffer(static_cast<std::size_t>(std::min(limites::kParte, *tamanho)));
    int semProgresso = 0;
    while (estado.Offset < *tamanho) {
      if (auto ok = ctx->Verificar(); !ok) return Falha(ok.error());
      const std::int64_t inicio = estado.Offset;
      // With 4 MiB parts, a 10 MiB file goes as 4, 4 and 2 MiB starting at 0, 4 and 8 MiB.
      const auto n = static_cast<std::size_t>(std::min(limites::kParte, *tamanho - inicio));
      if (auto ok = arq.Ler(buffer.data(), n, inicio); !ok) return Falha(ok.error());
      auto r = offset(ctx, "PATCH", caminho, inicio, std::string_view(buffer.data(), n));
      if (!r) {
        // Checking cancel first makes a cancelled part report Cancelado instead of a transport
        // error.
        if (auto ok = ctx->Verificar(); !ok) return Falha(ok.error());
        auto api = ErroAPI::De(r.error());
        // Only retryable errors and 409 lead to a check and another try; a 400 returns at once.
        if (!repetivel(r) && !(api && api->Status == 409)) return Falha(r.error());
        // The check may report bytes kept from a cut part, and the next part starts there, for
        // example 1048576 after a drop at 1 MiB.
        auto c = conferir();
        if (!c) return Falha(c.error());
        // Só conta como progresso um offset além do início da parte; um que voltou atrás também não
        // conta, para que um serviço que perde bytes não prenda o envio para sempre.
        semProgresso = *c <= inicio ? semProgresso + 1 : 0;
        // Returns the part's own error. For example, three 503s at offset 0 count 1, 2, 3 and end
        // with that 503.
        if (semProgresso >= 3) return Falha(r.error());
        if (auto p = pausar(ctx, 300ms); !p) return Falha(p.error());
      } else {
        // A success must confirm exactly the end of this part, so 999 after a 1000-byte part is
        // refused.
        if (*r != inicio + static_cast<std::int64_t>(n)) return Falha(kParteInvalida);
        estado.Offset = *r;
        semProgresso = 0;
        if (auto p = persistir(estado.ID, estado.Offset, estado.Bytes); !p) return Falha(p.error());
      }
      // Reported after every pass, failed or not, as confirmed bytes over file size: 0.4, 0.8 and
      // 1.0 for 10 MiB.
      if (progresso) progresso(static_cast<double>(estado.Offset) / static_cast<double>(*tamanho));
    }

    // Completion is tried up to three times, with a HEAD check between tries and no pause.
    for (int tentativa = 1;; ++tentativa) {
      std::string id;
      auto r = JSON(ctx, "POST", caminho + "/concluir", {}, [&] {
        id.clear();
        // Only the "id" member is read; every other member is ignored.
        return json::Destino::Objeto([&id](std::string_view n) {
          return json::MesmoNome(n, "id") ? json::Destino::Texto(id) : json::Destino::Ignorar();
        });
      });
      if (r) {
        if (!IdentificadorValido(id)) return Falha(kConcluidoSemId);
        return id;
      }
      if (!repetivel(r) || ctx->Cancelado() || tentativa == 3) return Falha(r.error());
      if (auto c = conferir(); !c) return Falha(c.error());
    }
  }
}

}  // namespace verbeta
