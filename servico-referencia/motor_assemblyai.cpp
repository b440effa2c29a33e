// Envio, criação, consulta e remoção da transcrição, e a limpeza das que o fornecedor não deixou apagar na hora.
#include "servico-referencia/motor_assemblyai.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

#include "nucleo/json/escritor.h"
#include "servico-referencia/corpo_arquivo.h"
#include "servico-referencia/pedido_motor.h"
#include "servico-referencia/resposta_assemblyai.h"

namespace verbeta::referencia {

namespace {

// Caps applied in PedidoTranscricaoAssemblyAI: at most 1000 vocabulary terms reach
// keyterms_prompt. A term counted at more than six words is skipped whole, not cut.
constexpr std::size_t kMaxTermos = 1000;
constexpr std::size_t kMaxPalavrasPorTermo = 6;
// Largest response body accepted from the provider, 256 << 20 = 268,435,456 bytes. pedidoHttp sets
// it on every request it builds.
constexpr std::int64_t kMaxResposta = 256ll << 20;
// As consultas e a limpeza esperam múltiplos da espera base (1 s; os testes a encurtam).
constexpr int kConsultaBases = 3;
// A cleanup round waits five bases (5 s, or 50 ms with the tests' 10 ms base). An id never deleted
// is dropped after more than 720 rounds, and 720 × 5 s = 3600 s.
constexpr int kLimpezaBases = 5;
constexpr int kLimpezaMaxVoltas = 720;  // uma hora com a base de 1 s

// Each Transcrever call runs upload, creation and polling under the piece deadline, then tries to
// delete the created transcript. Deletions the provider refuses go to pendentes_, and the limpeza_
// thread retries them until they succeed or age out.
class MotorAssemblyAI final : public Motor {
 public:
  explicit MotorAssemblyAI(ConfigMotor config) : config_(std::move(config)) {
    // Started in the constructor body, after every member (config_, raiz_, mu_, mudou_,
    // pendentes_) is already constructed, so the thread can use them at once.
    limpeza_ = std::jthread([this](std::stop_token parar) { limpar(parar); });
  }
  ~MotorAssemblyAI() override {
    // Cancelling raiz_ first cuts short any delete or status request the cleanup thread has in
    // flight. The stop request ends its wait, and limpeza_, the last member, is destroyed and
    // joined before the others.
    raiz_->Cancelar();
    limpeza_.request_stop();
    mudou_.notify_all();
  }

  // Up to 2,000,000,000 bytes per request and no duration cap (0).
  LimitesMotor Limites() const override { return {2'000'000'000, 0}; }
  bool SeparaFalantes(const Opcoes& o) const override { return o.SepararFalantes; }

  Resultado<ResultadoTranscricao> Transcrever(const PedidoMotor& pedido, const Ctx& ctx) override {
    if (auto v = ctx->Verificar(); !v) return std::unexpected(v.error());
    // Example: prazoS 900 and a 6.5 s piece give 900 + ceil(13) = 913 s. This covers the upload,
    // the creation, every poll and their retries.
    const int prazo = PrazoDaPeca(config_.prazoS, pedido.duracaoS);
    auto peca = Contexto::ComPrazo(ctx, std::chrono::seconds(prazo));
    std::string id;
    auto r = transcrever(pedido, peca, id);
    // Runs whenever creation returned an id, whether the result is success, a provider error, a
    // deadline or a cancellation. It uses raiz_ rather than peca, so a cancelled piece still sends
    // the DELETE.
    if (!id.empty()) apagar(id);
    // Checked after the deletion and before r. A deadline or cancellation then reports the
    // interruption instead of whatever error the cut-short request produced.
    if (peca->Cancelado()) return Falha(PecaInterrompida(ctx, prazo));
    return r;
  }

 private:
  // Every request carries the key as is in Authorization, with no scheme prefix, and the response
  // size cap.
  PedidoHttp pedidoHttp(std::string metodo, const std::string& caminho) const {
    PedidoHttp p{.metodo = std::move(metodo), .url = config_.url + caminho};
    p.cabecalhos.push_back({"Accept", "application/json"});
    if (!config_.chave.empty()) p.cabecalhos.push_back({"Authorization", config_.chave});
    p.limiteCorpo = kMaxResposta;
    return p;
  }

  Resultado<RespostaHttp> pedir(const Ctx& ctx, const PedidoHttp& p) const {
    return PedirComTentativas(ctx, config_, [&p](const Ctx& c) { return EnvioMotor{ExecutarHttp(c, p)}; });
  }

  Resultado<ResultadoTranscricao> transcrever(const PedidoMotor& pedido, const Ctx& ctx, std::string& id) {
    auto corpo = CorpoArquivo::Abrir(pedido.audio);
    if (!corpo) return Falha(corpo.error());
    // The request is rebuilt on every attempt, taking a reader and the size from the opened file
    // each time. The file's failure flag travels with the response.
    auto enviado = PedirComTentativas(ctx, config_, [&](const Ctx& c) {
      auto p = pedidoHttp("POST", "/v2/upload");
      p.cabecalhos.push_back({"Content-Type", "application/octet-stream"});
      p.leitorCorpo = (*corpo)->Leitor();
      p.tamanhoCorpo = (*corpo)->Bytes();
      return EnvioMotor{ExecutarHttp(c, p), (*corpo)->Falhou()};
    });
    if (!enviado) return Falha(enviado.error());
    // The upload answer yields the audio URL that the creation request points the provider at.
    auto url = LerEnvioAssemblyAI(enviado->corpo);
    if (!url) return Falha(url.error());

    const auto json = PedidoTranscricaoAssemblyAI(*url, config_.modelo, pedido.opcoes);
    auto criar = pedidoHttp("POST", "/v2/transcript");
    criar.cabecalhos.push_back({"Content-Type", "application/json"});
    criar.corpo = json;
    auto criada = pedir(ctx, criar);
    if (!criada) return Falha(criada.error());
    auto estado = LerEstadoAssemblyAI(criada->corpo);
    if (!estado) return Falha(estado.error());
    // The id is spliced into /v2/transcript/<id> paths. An id that isn't valid header text or that
    // contains '/' is rejected before it is stored.
    if (!TextoDeCabecalho(estado->id) || estado->id.find('/') != std::string::npos) return Falha(kRespostaInvalida);
    // Stored only after the check; from here on, Transcrever deletes the transcript whatever
    // happens below.
    id = estado->id;

    // The creation answer may already be final. Otherwise each round waits three bases (3 s by
    // default) through ctx, so cancellation or the deadline ends the wait, then polls again.
    for (;;) {
      if (estado->status == "error")
        return Falha("O motor de transcrição não transcreveu o áudio: " + TextoDoMotor(estado->erro, config_.chave) + ".");
      if (estado->status == "completed") break;
      if (!ctx->Esperar(config_.esperaBase * kConsultaBases)) return Falha(ctx->Verificar().error());
      auto consulta = pedir(ctx, pedidoHttp("GET", "/v2/transcript/" + id));
      if (!consulta) return Falha(consulta.error());
      estado = LerEstadoAssemblyAI(consulta->corpo);
      if (!estado) return Falha(estado.error());
      // A completed poll is parsed from that poll's own body. The read after the loop only serves
      // a transcript that was already completed at creation.
      if (estado->status == "completed")
        return LerRespostaAssemblyAI(consulta->corpo, pedido.duracaoS, pedido.opcoes.SepararFalantes);
    }
    return LerRespostaAssemblyAI(criada->corpo, pedido.duracaoS, pedido.opcoes.SepararFalantes);
  }

  // Apaga a transcrição agora; se o fornecedor recusa (ainda em andamento) ou não responde, a limpeza tenta depois.
  void apagar(const std::string& id) {
    if (apagarAgora(id)) return;
    {
      std::lock_guard trava(mu_);
      pendentes_.push_back({id, 0});
    }
    mudou_.notify_all();
  }

  bool apagarAgora(const std::string& id) const {
    // A fixed 30 s deadline under raiz_ keeps one stuck delete from holding the caller or a
    // cleanup round indefinitely. Destroying the engine still cancels it.
    auto ctx = Contexto::ComPrazo(raiz_, std::chrono::seconds(30));
    auto r = ExecutarHttp(ctx, pedidoHttp("DELETE", "/v2/transcript/" + id));
    // 404: já não existe lá.
    return r && (r->Sucesso() || r->status == 404);
  }

  // Só apaga uma transcrição que terminou: consultar antes evita pedidos recusados a cada volta.
  bool terminou(const std::string& id) const {
    auto ctx = Contexto::ComPrazo(raiz_, std::chrono::seconds(30));
    auto r = ExecutarHttp(ctx, pedidoHttp("GET", "/v2/transcript/" + id));
    // A failed request or a non-success status counts as unfinished, except 404. A 404 means the
    // transcript is gone, and apagarAgora then accepts its own 404 as done.
    if (!r || !r->Sucesso()) return r && r->status == 404;
    auto e = LerEstadoAssemblyAI(r->corpo);
    return e && (e->status == "completed" || e->status == "error");
  }

  void limpar(std::stop_token parar) {
    std::unique_lock trava(mu_);
    while (!parar.stop_requested()) {
      // The predicate never holds, so the wait ends only after five bases or on a stop request.
      // Each round works on a copy of pendentes_ and drops the lock during network calls, so
      // apagar can queue ids meanwhile.
      mudou_.wait_for(trava, parar, config_.esperaBase * kLimpezaBases, [] { return false; });
      if (parar.stop_requested()) break;
      auto lista = pendentes_;
      trava.unlock();
      std::vector<std::string> apagadas;
      for (auto& [id, voltas] : lista)
        if (terminou(id) && apagarAgora(id)) apagadas.push_back(id);
      trava.lock();
      // Ids deleted this round leave the list; the rest gain one round. An id queued during the
      // unlocked pass starts counting here.
      std::erase_if(pendentes_, [&](auto& p) {
        return std::ranges::find(apagadas, p.first) != apagadas.end() || ++p.second > kLimpezaMaxVoltas;
      });
    }
  }

  ConfigMotor config_;
  const Ctx raiz_ = Contexto::Raiz();
  std::mutex mu_;
  std::condition_variable_any mudou_;
  std::vector<std::pair<std::string, int>> pendentes_;  // guardado por mu_: id e voltas da limpeza
  std::jthread limpeza_;
};

}  // namespace

// Members are written in a fixed order. Model names come from splitting `modelos` on commas and
// skipping empty pieces, so "a,,b" yields ["a","b"].
std::string PedidoTranscricaoAssemblyAI(const std::string& urlAudio, const std::string& modelos, const Opcoes& opcoes) {
  json::EscritorJson e;
  e.InicioObjeto();
  e.Membro("audio_url"), e.Texto(urlAudio);
  e.Membro("language_code"), e.Texto("pt");
  e.Membro("speech_models"), e.InicioLista();
  std::stringstream lista(modelos);
  for (std::string m; std::getline(lista, m, ',');)
    if (!m.empty()) e.Texto(m);
  e.FimLista();
  e.Membro("punctuate"), e.Booleano(true);
  e.Membro("format_text"), e.Booleano(true);
  e.Membro("speaker_labels"), e.Booleano(opcoes.SepararFalantes);
  if (opcoes.SepararFalantes && opcoes.NumeroFalantes) e.Membro("speakers_expected"), e.Inteiro(*opcoes.NumeroFalantes);
  std::vector<std::string> termos;
  for (auto t : opcoes.Vocabulario) {
    // Control bytes below 0x20 are stripped. Words are counted as spaces plus one, so "a  b" with
    // two spaces counts as three, and a term with seven spaces counts as eight and is skipped.
    std::erase_if(t, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    const auto palavras = static_cast<std::size_t>(std::ranges::count(t, ' ')) + 1;
    if (t.empty() || palavras > kMaxPalavrasPorTermo) continue;
    // Only the term cap stops the loop; an empty or overlong term is just skipped, and later terms
    // are still considered in their given order.
    if (termos.size() == kMaxTermos) break;
    termos.push_back(std::move(t));
  }
  if (!termos.empty()) e.Membro("keyterms_prompt"), e.ListaTexto(termos);
  e.FimObjeto();
  // If the writer reports a failure, the body falls back to "{}".
  return e.Terminar().value_or("{}");
}

Resultado<std::unique_ptr<Motor>> CriarMotorAssemblyAI(const ConfigMotor& config) {
  // Passes the provider URL and the two-name model list to ConferirConfigHospedado. Its error, if
  // any, is returned unchanged.
  auto c = ConferirConfigHospedado(config, kUrlAssemblyAI, kModelosAssemblyAI);
  if (!c) return Falha(c.error());
  return std::make_unique<MotorAssemblyAI>(std::move(*c));
}

}  // namespace verbeta::referencia
