// As rotas do envio retomável: criar, consultar o offset, receber uma parte e concluir.
#include <fcntl.h>
#include <unistd.h>

#include <charconv>

#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"
#include "servico-referencia/servico_impl.h"

namespace verbeta::referencia {

namespace {

// Upper bound for the JSON body of the create route.
constexpr std::size_t kMaiorJson = 64 * 1024;

// Accepts only a non-negative decimal that fills the whole string. "12a" stops early, "+5" and ""
// fail in from_chars or the empty check, "-3" fails on n < 0, and overflow sets ec, so all of them
// give nullopt.
std::optional<std::int64_t> Inteiro(const std::string& texto) {
  std::int64_t n = 0;
  auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
  if (texto.empty() || ec != std::errc() || fim != texto.data() + texto.size() || n < 0) return std::nullopt;
  return n;
}

std::string JsonEnvio(const EnvioAberto& e) {
  json::EscritorJson j;
  // The response carries only id, offset and total bytes, in the same shape used for persisted
  // uploads.
  Escrever(j, UploadPersistido{e.id, e.offset, e.bytes});
  return j.Terminar().value_or("{}");
}

// Positional writes leave the descriptor's own offset unused. Partial writes are resumed from
// where they stopped, EINTR is retried, and a zero or negative result without EINTR gives false.
bool GravarTudo(int fd, const char* dados, std::size_t n, std::int64_t posicao) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, dados, n, static_cast<off_t>(posicao));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    dados += w;
    n -= static_cast<std::size_t>(w);
    posicao += w;
  }
  return true;
}

}  // namespace

void ServicoReferencia::Impl::RotasEnvio() {
  srv.Post(Caminho("/v1/uploads"),
           [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& ler) {
             Atendimento a(*this, req, res, "criar");
             // Preparar handles the token and the fault rules; false means the response is already
             // set.
             if (!a.Preparar(&ler)) return;
             std::string corpo;
             bool lido = LerCorpo(req, ler, corpo, kMaiorJson);
             // Only the bytes kept are recorded, so an oversized body is logged with at most about
             // 64 KiB.
             a.registro.bytesCorpo = static_cast<std::int64_t>(corpo.size());
             if (!lido) return a.Erro(413, "corpo_grande_demais", "O pedido passa de 64 KiB.");
             // Stays -1 when the JSON has no "bytes" member, and is passed to CriarEnvio as is.
             std::int64_t bytes = -1;
             Opcoes opcoes;
             // Unknown members are skipped; "opcoes" is read with the same DestinoDe used by the
             // transcription route.
             auto ok = json::LerJson(corpo, json::Destino::Objeto([&](std::string_view n) {
               if (json::MesmoNome(n, "bytes")) return json::Destino::Inteiro(bytes);
               if (json::MesmoNome(n, "opcoes")) return DestinoDe(opcoes);
               return json::Destino::Ignorar();
             }));
             if (!ok) return a.Erro(400, "requisicao_invalida", "O pedido não é o JSON esperado.");
             auto envio = armazem->CriarEnvio(bytes, opcoes);
             if (!envio) return a.Erro(envio.error());
             a.Json(201, JsonEnvio(*envio));
           });

  srv.Get(Caminho(R"(/v1/uploads/([^/]+))"), [this](const httplib::Request& req, httplib::Response& res) {
    Atendimento a(*this, req, res, "consultar");
    if (!a.Preparar(nullptr)) return;
    // matches[1] is the id captured by the route pattern.
    auto envio = armazem->Envio(req.matches[1]);
    if (!envio) return a.Erro(envio.error());
    a.Offset(200, envio->offset);
    // HEAD requests also reach this Get handler and receive only the Upload-Offset header; GET
    // adds the JSON body.
    if (req.method == "GET") res.set_content(JsonEnvio(*envio), "application/json");
  });

  srv.Patch(Caminho(R"(/v1/uploads/([^/]+))"),
            [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& ler) {
              Atendimento a(*this, req, res, "parte");
              if (!a.Preparar(&ler)) return;
              const std::string id = req.matches[1];
              // The content type must match exactly, with no parameters. Every rejection drains
              // the body first so the connection can carry the next request.
              if (req.get_header_value("Content-Type") != "application/offset+octet-stream") {
                a.Descartar(&ler);
                return a.Erro(415, "tipo_invalido", "Envie a parte como application/offset+octet-stream.");
              }
              auto offset = Inteiro(req.get_header_value("Upload-Offset"));
              if (!offset) {
                a.Descartar(&ler);
                return a.Erro(400, "offset_invalido", "Informe o offset da parte em Upload-Offset.");
              }
              // A missing or non-numeric Content-Length, as with chunked bodies, becomes 0 before
              // it goes to ReservarParte.
              auto tamanho = Inteiro(req.get_header_value("Content-Length")).value_or(0);
              // After a successful reservation, every way out calls LiberarParte.
              auto envio = armazem->ReservarParte(id, *offset, tamanho);
              if (!envio) {
                a.Descartar(&ler);
                return a.Erro(envio.error());
              }
              // No O_CREAT or O_TRUNC, so bytes already stored are kept and each chunk lands at
              // its absolute offset.
              int fd = ::open(envio->arquivo.c_str(), O_WRONLY | O_CLOEXEC);
              if (fd < 0) {
                armazem->LiberarParte(id);
                a.Descartar(&ler);
                return a.Erro(500, "armazenamento", "Não foi possível gravar a parte.");
              }
              std::int64_t recebidos = 0;
              bool excedeu = false, derrubar = false, falhou = false;
              // Byte count after which the connection is dropped, or -1 to disable. Preparar lets
              // a Derrubar rule reach this point only when it has a body reader and a positive
              // value.
              const std::int64_t queda = a.falha && a.falha->acao == AcaoFalha::Derrubar ? a.falha->valor : -1;
              bool lido = ler([&](const char* dados, std::size_t n) {
                auto usar = static_cast<std::int64_t>(n);
                // The chunk is cut at the drop point. With queda 100, recebidos 80 and a 50-byte
                // chunk, usar becomes 20: 20 bytes are written, then reading stops.
                if (queda >= 0 && recebidos + usar >= queda) {
                  usar = queda - recebidos;
                  derrubar = true;
                }
                // A chunk that would pass the declared size is rejected whole and none of it is
                // written. With bytes 1000, offset 900, recebidos 50 and usar 60, 1010 > 1000 sets
                // excedeu.
                if (*offset + recebidos + usar > envio->bytes) {
                  excedeu = true;
                  return false;
                }
                if (!GravarTudo(fd, dados, static_cast<std::size_t>(usar), *offset + recebidos)) {
                  falhou = true;
                  return false;
                }
                recebidos += usar;
                // Progress is reported for each chunk, so bytes written before a drop or an error
                // still count.
                armazem->AvancarParte(id, usar);
                return !derrubar;
              });
              ::close(fd);
              // Liberado antes de responder ou derrubar: o cliente pode mandar a próxima parte na hora.
              armazem->LiberarParte(id);
              // Records the bytes written, not the bytes the client sent.
              a.registro.bytesCorpo = recebidos;
              // The flags are checked in order of precedence: a drop wins over an overflow, and
              // !lido is reached only when the callback did not stop the read itself.
              if (derrubar) return a.Derrubar();
              if (excedeu) return a.Erro(413, "parte_grande_demais", "A parte passa do tamanho do envio.");
              if (falhou) return a.Erro(500, "armazenamento", "Não foi possível gravar a parte.");
              if (!lido) return a.Erro(400, "corpo_interrompido", "A parte chegou incompleta.");
              // The new offset is the start offset plus the bytes written.
              a.Offset(204, *offset + recebidos);
            });

  srv.Post(Caminho(R"(/v1/uploads/([^/]+)/concluir)"),
           [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& ler) {
             Atendimento a(*this, req, res, "concluir");
             if (!a.Preparar(&ler)) return;
             // Any body is drained and ignored.
             a.Descartar(&ler);
             // A second lookup of the fault rules for "concluir", with true as the second argument
             // where Preparar passes false. Whether a rule matched goes to Concluir as a flag.
             auto trabalho = armazem->Concluir(req.matches[1], falhas.Consumir("concluir", true).has_value());
             if (!trabalho) return a.Erro(trabalho.error());
             json::EscritorJson j;
             j.InicioObjeto();
             // The response body is only the id that Concluir returned.
             j.Membro("id"), j.Texto(*trabalho);
             j.FimObjeto();
             a.Json(200, j.Terminar().value_or("{}"));
           });
}

}  // namespace verbeta::referencia
