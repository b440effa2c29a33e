// As rotas dos trabalhos: envio multipart com chave de idempotência, estado e remoção.
#include <fcntl.h>
#include <unistd.h>

#include "nucleo/api/trabalho.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"
#include "servico-referencia/servico_impl.h"

namespace verbeta::referencia {

namespace {

// Cap on the audio bytes of one request, 200 MiB.
constexpr std::int64_t kMaiorAudio = 200 * 1024 * 1024;
// Cap on the JSON text of the "opcoes" field.
constexpr std::size_t kMaiorOpcoes = 64 * 1024;
// Maximum length of Idempotency-Key; an empty or absent key passes.
constexpr std::size_t kMaiorChave = 200;

// O que chega de um formulário multipart: o campo "opcoes" na memória e o "audio" direto num arquivo.
struct Formulario {
  // Path from NovoRecebido; the file is created only when the first "audio" part arrives.
  std::filesystem::path arquivo;
  // Stays -1 until an "audio" part opens the file, so fd >= 0 also means audio was received.
  int fd = -1;
  // Name of the part being read; the data callback uses it to choose where each chunk goes.
  std::string campo;
  std::string opcoes;
  // Once set, it stays set and later "opcoes" chunks are dropped.
  bool opcoesGrandes = false;
  // Set as soon as an "opcoes" part header is seen, even if the part is empty.
  bool temOpcoes = false;
  std::int64_t bytesAudio = 0;
  bool excedeu = false, derrubar = false, falhou = false;

  // Closes the descriptor on every early return; the file itself is removed only by Descartar.
  ~Formulario() {
    if (fd >= 0) ::close(fd);
  }
  void Descartar() const {
    std::error_code ec;
    std::filesystem::remove(arquivo, ec);
  }
};

}  // namespace

void ServicoReferencia::Impl::RotasTrabalho() {
  srv.Post(Caminho("/v1/transcricoes"),
           [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& ler) {
             Atendimento a(*this, req, res, "enviar");
             if (!a.Preparar(&ler)) return;
             // Only the length of the key is checked here; its content goes to CriarTrabalho.
             const std::string chave = req.get_header_value("Idempotency-Key");
             // Non-multipart or oversized-key requests are drained before the 400.
             if (!req.is_multipart_form_data() || chave.size() > kMaiorChave) {
               a.Descartar(&ler);
               return a.Erro(400, "requisicao_invalida", "Envie o áudio num formulário multipart.");
             }
             Formulario f;
             f.arquivo = armazem->NovoRecebido();
             // Same drop threshold as the PATCH route, taken from a deferred Derrubar rule.
             const std::int64_t queda = a.falha && a.falha->acao == AcaoFalha::Derrubar ? a.falha->valor : -1;
             bool lido = ler(
                 [&](const httplib::MultipartFormData& parte) {
                   // Recorded as "name" or as "name;filename;content_type", for example
                   // "audio;a.wav;audio/wav".
                   std::string descricao = parte.name;
                   if (!parte.filename.empty()) descricao += ";" + parte.filename + ";" + parte.content_type;
                   a.registro.partes.push_back(descricao);
                   // The current field switches at each part header; chunks of parts other than
                   // "opcoes" and "audio" are ignored.
                   f.campo = parte.name;
                   if (f.campo == "opcoes") f.temOpcoes = true;
                   if (f.campo == "audio") {
                     if (f.fd >= 0) {
                       // Clearing the field sends the data of a repeated "audio" part nowhere.
                       f.campo.clear();  // só o primeiro "audio" conta
                       return true;
                     }
                     // O_EXCL makes open fail if the path already exists. A false return stops the
                     // whole form read and falhou reports it.
                     f.fd = ::open(f.arquivo.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                     if (f.fd < 0) f.falhou = true;
                     return f.fd >= 0;
                   }
                   return true;
                 },
                 [&](const char* dados, std::size_t n) {
                   // Counts the data of every part, including ignored ones.
                   a.registro.bytesCorpo += static_cast<std::int64_t>(n);
                   if (f.campo == "opcoes") {
                     // With 60 KiB kept, an 8 KiB chunk makes 68 KiB > 64 KiB: it is dropped and
                     // the flag stays set.
                     if (f.opcoes.size() + n > kMaiorOpcoes) f.opcoesGrandes = true;
                     if (!f.opcoesGrandes) f.opcoes.append(dados, n);
                   }
                   if (f.campo != "audio") return true;
                   // Unlike PATCH, the chunk that reaches the threshold is not written at all.
                   // With queda 100, 80 bytes stored and a 30-byte chunk, 110 >= 100 drops the
                   // connection with 80 bytes in the file.
                   if (queda >= 0 && f.bytesAudio + static_cast<std::int64_t>(n) >= queda) {
                     f.derrubar = true;
                     return false;
                   }
                   f.bytesAudio += static_cast<std::int64_t>(n);
                   // The size is checked before writing, so the chunk that passes the cap never
                   // reaches the file.
                   if (f.bytesAudio > kMaiorAudio) {
                     f.excedeu = true;
                     return false;
                   }
                   // Loops over partial writes and retries EINTR; a zero or negative result
                   // without EINTR stops the read.
                   for (std::size_t feito = 0; feito < n;) {
                     ssize_t w = ::write(f.fd, dados + feito, n - feito);
                     if (w < 0 && errno == EINTR) continue;
                     if (w <= 0) {
                       f.falhou = true;
                       return false;
                     }
                     feito += static_cast<std::size_t>(w);
                   }
                   return true;
                 });
             bool temAudio = f.fd >= 0;
             // On any failure the received file is removed. If no audio arrived, nothing was
             // created and the removal fails silently through the error_code.
             if (!lido || f.excedeu || f.derrubar || f.falhou || !temAudio) f.Descartar();
             // Same precedence as PATCH: drop, then size, then storage, then an interrupted body.
             if (f.derrubar) return a.Derrubar();
             if (f.excedeu) return a.Erro(413, "arquivo_grande_demais", "O áudio deve ter até 200 MB.");
             if (f.falhou) return a.Erro(500, "armazenamento", "Não foi possível guardar o áudio.");
             if (!lido) return a.Erro(400, "corpo_interrompido", "O formulário chegou incompleto.");
             Opcoes opcoes;
             // Both fields are required, and the options must fit the cap and parse into Opcoes.
             if (!temAudio || !f.temOpcoes || f.opcoesGrandes || !json::LerJson(f.opcoes, DestinoDe(opcoes))) {
               f.Descartar();
               return a.Erro(400, "requisicao_invalida", "Envie os campos \"opcoes\" e \"audio\".");
             }
             ::close(f.fd);
             // Reset so the destructor does not close the descriptor a second time.
             f.fd = -1;
             // Whether an "enviar" rule matches the second lookup, with true as its second
             // argument, is passed to CriarTrabalho as a flag.
             auto trabalho = armazem->CriarTrabalho(f.arquivo, f.bytesAudio, opcoes, chave,
                                                    falhas.Consumir("enviar", true).has_value());
             if (!trabalho) return a.Erro(trabalho.error());
             json::EscritorJson j;
             j.InicioObjeto();
             j.Membro("id"), j.Texto(*trabalho);
             j.FimObjeto();
             a.Json(201, j.Terminar().value_or("{}"));
           });

  srv.Get(Caminho(R"(/v1/transcricoes/([^/]+))"), [this](const httplib::Request& req, httplib::Response& res) {
    Atendimento a(*this, req, res, "status");
    if (!a.Preparar(nullptr)) return;
    auto status = armazem->Consultar(req.matches[1]);
    if (!status) return a.Erro(status.error());
    // Consultar already returns the JSON text; Json may still change it according to the fault
    // rule taken in Preparar.
    a.Json(200, std::move(*status));
  });

  srv.Delete(Caminho(R"(/v1/transcricoes/([^/]+))"),
             [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& ler) {
               Atendimento a(*this, req, res, "apagar");
               if (!a.Preparar(&ler)) return;
               // Any body is drained before the job is removed.
               a.Descartar(&ler);
               auto apagado = armazem->Apagar(req.matches[1]);
               if (!apagado) return a.Erro(apagado.error());
               // No body on success.
               res.status = 204;
             });
}

}  // namespace verbeta::referencia
