// O pedido a /listen com o áudio cru, e o vocabulário cortado nos limites do keyterm.
#include "servico-referencia/motor_deepgram.h"

#include <curl/curl.h>

#include "servico-referencia/corpo_arquivo.h"
#include "servico-referencia/pedido_motor.h"
#include "servico-referencia/resposta_deepgram.h"

namespace verbeta::referencia {

namespace {

// Caps enforced by TermosChave: at most 100 terms and 500 estimated tokens in total.
constexpr std::size_t kMaxTermos = 100;
constexpr std::size_t kMaxTokens = 500;
constexpr std::int64_t kMaxResposta = 256ll << 20;

// Percent-encodes a value for the query string. A null result from curl becomes an empty string,
// and curl_free accepts null.
std::string Escapar(const std::string& s) {
  char* e = curl_easy_escape(nullptr, s.c_str(), static_cast<int>(s.size()));
  std::string r = e ? e : "";
  curl_free(e);
  return r;
}

// Tokens de um termo, por cima: um por palavra e um a cada 4 bytes dela.
std::size_t Tokens(const std::string& termo) {
  std::size_t tokens = 0, palavra = 0;
  // Running up to i == size flushes the last word, and runs of spaces add nothing. Example: "Dr.
  // Sérgio" has words of 3 and 7 bytes (é takes two), giving 1 + 2 = 3 tokens.
  for (std::size_t i = 0; i <= termo.size(); ++i) {
    if (i == termo.size() || termo[i] == ' ') {
      if (palavra) tokens += (palavra + 3) / 4;
      palavra = 0;
    } else {
      ++palavra;
    }
  }
  return tokens;
}

// One POST per piece with the raw audio as the body, retried by PedirComTentativas within the
// piece deadline.
class MotorDeepgram final : public Motor {
 public:
  explicit MotorDeepgram(ConfigMotor config) : config_(std::move(config)) {}

  LimitesMotor Limites() const override { return {2'000'000'000, 0}; }
  bool SeparaFalantes(const Opcoes& o) const override { return o.SepararFalantes; }

  Resultado<ResultadoTranscricao> Transcrever(const PedidoMotor& pedido, const Ctx& ctx) override {
    if (auto v = ctx->Verificar(); !v) return std::unexpected(v.error());
    auto corpo = CorpoArquivo::Abrir(pedido.audio);
    if (!corpo) return Falha(corpo.error());
    // An empty content type, or one that isn't valid header text, falls back to audio/ogg.
    const auto tipo = pedido.tipoConteudo.empty() || !TextoDeCabecalho(pedido.tipoConteudo) ? std::string("audio/ogg")
                                                                                              : pedido.tipoConteudo;
    const auto url = config_.url + "/listen?" + ConsultaDeepgram(config_.modelo, pedido.opcoes);
    const int prazo = PrazoDaPeca(config_.prazoS, pedido.duracaoS);
    auto peca = Contexto::ComPrazo(ctx, std::chrono::seconds(prazo));
    // The request is rebuilt on every attempt, taking a reader and the size from the opened file
    // each time.
    auto resposta = PedirComTentativas(peca, config_, [&](const Ctx& c) {
      PedidoHttp p{.metodo = "POST", .url = url};
      p.cabecalhos.push_back({"Content-Type", tipo});
      p.cabecalhos.push_back({"Accept", "application/json"});
      // The key goes with the Token scheme. Without a key, no Authorization header is sent.
      if (!config_.chave.empty()) p.cabecalhos.push_back({"Authorization", "Token " + config_.chave});
      p.leitorCorpo = (*corpo)->Leitor();
      p.tamanhoCorpo = (*corpo)->Bytes();
      p.limiteCorpo = kMaxResposta;
      EnvioMotor envio{ExecutarHttp(c, p), (*corpo)->Falhou()};
      return envio;
    });
    // Checked before the response, so a deadline or cancellation reports the interruption instead
    // of the error of the cut-short request.
    if (peca->Cancelado()) return Falha(PecaInterrompida(ctx, prazo));
    if (!resposta) return Falha(resposta.error());
    return LerRespostaDeepgram(resposta->corpo, pedido.duracaoS, pedido.opcoes.SepararFalantes);
  }

 private:
  ConfigMotor config_;
};

}  // namespace

// Terms lose control bytes below 0x20 and are skipped when empty. The first term that would pass
// 100 terms or 500 tokens ends the list, so no shorter term after it is tried.
std::vector<std::string> TermosChave(const std::vector<std::string>& vocabulario) {
  std::vector<std::string> termos;
  std::size_t tokens = 0;
  for (auto termo : vocabulario) {
    std::erase_if(termo, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (termo.empty()) continue;
    const auto t = Tokens(termo);
    if (termos.size() == kMaxTermos || tokens + t > kMaxTokens) break;
    tokens += t;
    termos.push_back(std::move(termo));
  }
  return termos;
}

std::string ConsultaDeepgram(const std::string& modelo, const Opcoes& opcoes) {
  // The model is escaped like the terms, and diarize follows the job's speaker separation.
  std::string q = "model=" + Escapar(modelo) + "&language=pt-BR&punctuate=true&smart_format=true&utterances=true" +
                  "&diarize=" + (opcoes.SepararFalantes ? "true" : "false") + "&mip_opt_out=true";
  // O keyterm só existe nos modelos Nova-3; os outros recusariam o pedido.
  if (modelo.starts_with("nova-3"))
    for (const auto& t : TermosChave(opcoes.Vocabulario)) q += "&keyterm=" + Escapar(t);
  return q;
}

Resultado<std::unique_ptr<Motor>> CriarMotorDeepgram(const ConfigMotor& config) {
  // nova-3 is the model handed to ConferirConfigHospedado for when none is configured.
  auto c = ConferirConfigHospedado(config, kUrlDeepgram, "nova-3");
  if (!c) return Falha(c.error());
  return std::make_unique<MotorDeepgram>(std::move(*c));
}

}  // namespace verbeta::referencia
