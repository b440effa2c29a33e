// Tentativas, esperas e frases de erro dos pedidos aos motores de transcrição.
#include "servico-referencia/pedido_motor.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "servico-referencia/resposta_motor.h"

namespace verbeta::referencia {

namespace {

// The count covers every request, so at most 4 waits happen between them.
constexpr int kTentativas = 5;
// The Retry-After value is capped and then used as a multiplier of esperaBase, not as a wall-clock
// time.
constexpr std::chrono::seconds kMaxRetryAfter{60};

// "base: texto; dica." — o texto do motor só quando há.
Erro Frase(const std::string& base, std::string texto, const std::string& dica = "") {
  while (!texto.empty() && (texto.back() == '.' || texto.back() == ' ')) texto.pop_back();
  // Trailing dots and spaces were trimmed first, so "Falha programada." becomes "base: Falha
  // programada." and the final period is never doubled.
  std::string f = base + (texto.empty() ? "" : ": " + texto) + (dica.empty() ? "" : "; " + dica) + ".";
  return Erro::Mensagem(f);
}

std::string Minusculas(std::string s) {
  // Passing the char as unsigned char keeps std::tolower defined for bytes above 0x7f, which stay
  // unchanged.
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

AvaliacaoFalha AvaliarFalha(const RespostaHttp& r, std::string_view chave) {
  const auto status = std::to_string(r.status);
  // A body that cannot be read as a motor error becomes an empty ErroDoMotor, so only the status
  // decides the case.
  const auto erro = LerErroDoMotor(r.corpo).value_or(ErroDoMotor{});
  const auto texto = TextoDoMotor(erro.mensagem, chave);
  if (r.status == 401 || r.status == 403)
    return {false, Erro::Mensagem("O motor de transcrição recusou a chave de acesso (VBT_MOTOR_CHAVE).")};
  // The quota check comes before the generic 429 check so that an empty balance ends the job
  // instead of being retried.
  if (r.status == 429 && erro.codigo == "insufficient_quota")
    return {false, Frase("O motor de transcrição recusou o pedido porque a conta está sem crédito (insufficient_quota)", texto)};
  // Only 429 and 5xx responses are retried, and a Retry-After header may override the wait.
  if (r.status == 429 || r.status >= 500) {
    std::optional<std::chrono::seconds> espera;
    if (auto v = r.Cabecalho("Retry-After")) espera = LerRetryAfter(*v, std::time(nullptr));
    auto f = r.status == 429 ? Frase("O motor de transcrição recusou pedidos demais seguidos (status 429)", texto)
                             : Frase("O motor de transcrição falhou ao transcrever (status " + status + ")", texto);
    return {true, f, espera};
  }
  if (r.status == 413 || r.status == 415)
    return {false, Frase("O motor de transcrição recusou o áudio enviado (status " + status + ")", texto)};
  if (r.status == 400 || r.status == 422) {
    // O áudio, ou o pedido (modelo, parâmetro): só o segundo se corrige na configuração.
    const auto tudo = Minusculas(erro.mensagem + " " + erro.codigo);
    // The error counts as an audio error if its parameter is "file". Without a parameter, it
    // counts if the message or code contains one of the keywords. A 400 reading "Falha programada"
    // has none of them, so it counts as a request error.
    const bool audio = erro.parametro == "file" ||
                       (erro.parametro.empty() && (tudo.find("audio") != std::string::npos ||
                                                   tudo.find("file") != std::string::npos ||
                                                   tudo.find("corrupt") != std::string::npos ||
                                                   tudo.find("decod") != std::string::npos));
    if (audio) return {false, Frase("O motor de transcrição recusou o áudio enviado (status " + status + ")", texto)};
    return {false, Frase("O motor de transcrição recusou o pedido (status " + status + ")", texto,
                         "confira o modelo e as opções do motor")};
  }
  // Any other status, such as 404, is final and comes with a hint to check the address and the
  // model.
  return {false, Frase("O motor de transcrição respondeu com o status " + status, texto,
                       "confira o endereço e o modelo do motor")};
}

Resultado<RespostaHttp> PedirComTentativas(const Ctx& ctx, const ConfigMotor& config,
                                           const std::function<EnvioMotor(const Ctx&)>& enviar,
                                           const std::function<std::optional<Erro>(const RespostaHttp&)>& especial) {
  for (int n = 1;; ++n) {
    // The check before each attempt stops the loop once the piece deadline has passed or the job
    // was cancelled.
    if (auto v = ctx->Verificar(); !v) return Falha(v.error());
    auto envio = enviar(ctx);
    bool repetir = false;
    Erro erro = Erro::Mensagem("");
    std::optional<std::chrono::seconds> retryAfter;
    if (!envio.resposta) {
      // Local failures such as an unreadable file, and cancellations, return at once. Other
      // transport failures, such as a refused connection, are retried.
      if (envio.local || envio.resposta.error().cancelado() || ctx->Cancelado()) return Falha(envio.resposta.error());
      repetir = true;
      erro = Erro::Mensagem("Não foi possível falar com o motor de transcrição em " + config.url + ".");
    } else if (const auto& r = *envio.resposta; r.Sucesso()) {
      // A 2xx reply is returned only if its body arrived complete. A truncated body is retried,
      // while an oversized body is final.
      if (!r.falhaCorpo && !r.corpoExcedido) return std::move(*envio.resposta);
      repetir = r.falhaCorpo.has_value();
      erro = Erro::Mensagem(repetir ? "O motor de transcrição interrompeu a resposta antes do fim."
                                    : "A resposta do motor de transcrição é grande demais.");
    } else if (auto e = especial ? especial(r) : std::nullopt) {
      return Falha(*e);
    } else {
      auto a = AvaliarFalha(r, config.chave);
      repetir = a.repetir;
      erro = a.erro;
      retryAfter = a.retryAfter;
    }
    // The fifth failed attempt returns its own error instead of waiting again.
    if (!repetir || n == kTentativas) return Falha(erro);
    // The wait doubles per attempt: with a 20 ms base it is 20, 40, 80 and then 160 ms.
    auto espera = config.esperaBase * (1 << (n - 1));
    // Retry-After replaces the doubling. A value of 5 with a 20 ms base waits 100 ms, and a value
    // of 0 means no wait.
    if (retryAfter) espera = config.esperaBase * std::min(*retryAfter, kMaxRetryAfter).count();
    // If Esperar stops early, the context's error (cancel or deadline) is returned instead of the
    // motor's.
    if (!ctx->Esperar(espera)) return Falha(ctx->Verificar().error());
  }
}

Erro PecaInterrompida(const Ctx& ctxDeFora, int prazoS) {
  // A cancelled or expired outer context reports its own error. Only otherwise is the inner piece
  // deadline blamed.
  if (auto v = ctxDeFora->Verificar(); !v) return v.error();
  return Erro::Mensagem("O motor de transcrição não terminou a transcrição em " + std::to_string(prazoS) + " s.");
}

std::optional<std::chrono::seconds> LerRetryAfter(std::string_view valor, std::time_t agora) {
  std::int64_t s = 0;
  auto [fim, ec] = std::from_chars(valor.data(), valor.data() + valor.size(), s);
  // Only an integer that spans the whole string counts as seconds. Anything else is tried as an
  // HTTP date.
  if (ec == std::errc{} && fim == valor.data() + valor.size()) {
    if (s < 0) return std::nullopt;
    return std::chrono::seconds(s);
  }
  std::string data(valor);
  std::time_t quando = curl_getdate(data.c_str(), nullptr);
  // curl_getdate gives a negative value for text it cannot parse, such as "logo".
  if (quando < 0) return std::nullopt;
  return std::chrono::seconds(std::max<std::int64_t>(0, quando - agora));
}

bool TextoDeCabecalho(std::string_view s) {
  // Control characters and DEL are rejected, while bytes from 0x80 up pass.
  return std::ranges::none_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

Resultado<ConfigMotor> ConferirConfigHospedado(ConfigMotor config, const std::string& urlPadrao,
                                               const std::string& modeloPadrao) {
  // The default URL is applied before validation, so an empty default still ends in the "informe"
  // error.
  if (config.url.empty()) config.url = urlPadrao;
  if (config.url.empty())
    return Falha("Informe o endereço da API do motor de transcrição com --motor-url (ex.: https://servidor/v1).");
  if (!ValidarUrlHttp(config.url))
    return Falha("O endereço do motor de transcrição (--motor-url) não é uma URL http ou https válida.");
  if (!TextoDeCabecalho(config.chave))
    return Falha("A chave de acesso do motor de transcrição (VBT_MOTOR_CHAVE) tem caracteres inválidos.");
  if (!TextoDeCabecalho(config.modelo))
    return Falha("O nome do modelo do motor de transcrição (--motor-modelo) tem caracteres inválidos.");
  while (config.url.ends_with('/')) config.url.pop_back();
  if (config.modelo.empty()) config.modelo = modeloPadrao;
  return config;
}

}  // namespace verbeta::referencia
