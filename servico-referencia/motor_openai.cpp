// O pedido de transcrição ao servidor compatível com a API da OpenAI, com tentativas e esperas.
#include "servico-referencia/motor_openai.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "nucleo/api/multipart.h"
#include "nucleo/api/tubo.h"
#include "nucleo/base/http.h"
#include "servico-referencia/resposta_motor.h"

namespace verbeta::referencia {

namespace {

using namespace std::chrono_literals;

constexpr int kTentativas = 5;
constexpr std::size_t kBloco = 256 * 1024;
constexpr std::size_t kMaxPrompt = 800;
constexpr std::int64_t kMaxResposta = 256ll << 20;  // verbose_json de horas de fala, com folga
constexpr std::chrono::seconds kMaxRetryAfter{60};

// Sem caracteres de controle: o valor vai num cabeçalho e não pode abrir outro.
bool TextoDeCabecalho(std::string_view s) {
  return std::ranges::none_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::string TipoPelaExtensao(const std::filesystem::path& arquivo) {
  auto ext = arquivo.extension().string();
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".ogg" || ext == ".oga" || ext == ".opus") return "audio/ogg";
  if (ext == ".m4a" || ext == ".mp4") return "audio/mp4";
  if (ext == ".mp3" || ext == ".mpga" || ext == ".mpeg") return "audio/mpeg";
  if (ext == ".wav") return "audio/wav";
  if (ext == ".flac") return "audio/flac";
  if (ext == ".webm") return "audio/webm";
  return "application/octet-stream";
}

// Os campos do formulário antes do arquivo, na ordem em que vão.
std::vector<std::pair<std::string, std::string>> Campos(const std::string& modelo, const Opcoes& opcoes) {
  std::vector<std::pair<std::string, std::string>> campos{
      {"model", modelo},
      {"language", "pt"},
      {"response_format", "verbose_json"},
      {"timestamp_granularities[]", "word"},
      {"timestamp_granularities[]", "segment"},
      {"temperature", "0"},
  };
  if (auto prompt = PromptDoVocabulario(opcoes.Vocabulario); !prompt.empty()) campos.emplace_back("prompt", prompt);
  return campos;
}

struct Formulario {
  std::vector<std::pair<std::string, std::string>> campos;
  std::string nomeArquivo, tipo;
  std::int64_t bytesArquivo = 0;
};

Resultado<void> EscreverCabeca(EscritorMultipart& m, const Formulario& f) {
  for (const auto& [nome, valor] : f.campos)
    if (auto ok = m.Campo(nome, valor); !ok) return ok;
  return m.Arquivo("file", f.nomeArquivo, f.tipo);
}

// O tamanho exato do corpo, para mandar Content-Length: há servidores que não aceitam corpo em blocos.
std::int64_t TamanhoDoCorpo(const std::string& fronteira, const Formulario& f) {
  std::int64_t total = 0;
  EscritorMultipart contador(fronteira, [&total](std::string_view b) -> Resultado<void> {
    total += static_cast<std::int64_t>(b.size());
    return {};
  });
  (void)EscreverCabeca(contador, f);
  (void)contador.Fechar();
  return total + f.bytesArquivo;
}

enum class Desfecho { Pronto, Repetir, Parar };

struct Tentativa {
  Desfecho desfecho = Desfecho::Parar;
  Resultado<ResultadoTranscricao> resultado = std::unexpected(Erro::Mensagem(""));
  std::optional<std::chrono::seconds> retryAfter{};
};

class MotorOpenAI final : public Motor {
 public:
  explicit MotorOpenAI(ConfigMotor config) : config_(std::move(config)) {
    while (config_.url.ends_with('/')) config_.url.pop_back();
    if (config_.modelo.empty()) config_.modelo = "whisper-1";
  }

  Resultado<ResultadoTranscricao> Transcrever(const PedidoMotor& pedido, const Ctx& ctx) override {
    if (auto v = ctx->Verificar(); !v) return std::unexpected(v.error());
    Formulario form{Campos(config_.modelo, pedido.opcoes), pedido.nomeArquivo, pedido.tipoConteudo, 0};
    if (form.nomeArquivo.empty()) form.nomeArquivo = pedido.audio.filename().string();
    if (form.tipo.empty() || !TextoDeCabecalho(form.tipo)) form.tipo = TipoPelaExtensao(form.nomeArquivo);
    std::error_code ec;
    auto bytes = std::filesystem::file_size(pedido.audio, ec);
    if (ec) return Falha(ErroSistema(ec.value(), "stat", pedido.audio.string()));
    form.bytesArquivo = static_cast<std::int64_t>(bytes);

    // O prazo da peça inteira, tentativas e esperas incluídas.
    auto peca = config_.prazoS > 0 ? Contexto::ComPrazo(ctx, std::chrono::seconds(config_.prazoS)) : Contexto::Filho(ctx);
    auto interrompido = [&]() -> Erro {
      if (auto v = ctx->Verificar(); !v) return v.error();
      return Erro::Mensagem("O motor de transcrição não terminou a transcrição em " + std::to_string(config_.prazoS) +
                            " s.");
    };

    for (int n = 1;; ++n) {
      auto t = tentar(pedido, form, peca);
      if (peca->Cancelado()) return Falha(interrompido());
      if (t.desfecho != Desfecho::Repetir || n == kTentativas) return std::move(t.resultado);
      auto espera = config_.esperaBase * (1 << (n - 1));
      if (t.retryAfter) espera = config_.esperaBase * std::min(*t.retryAfter, kMaxRetryAfter).count();
      if (!peca->Esperar(espera)) return Falha(interrompido());
    }
  }

 private:
  Tentativa tentar(const PedidoMotor& pedido, const Formulario& form, const Ctx& ctx) const {
    const auto fronteira = EscritorMultipart::NovaFronteira();
    Tubo tubo;
    EscritorMultipart corpo(fronteira, [&tubo](std::string_view b) { return tubo.Escrever(b); });
    std::optional<Erro> erroArquivo;
    Resultado<RespostaHttp> resposta = std::unexpected(Erro::Mensagem(""));
    {
      std::jthread escritor([&] {
        auto escrito = escreverCorpo(corpo, form, pedido.audio, ctx, erroArquivo);
        tubo.FecharEscrita(escrito ? std::nullopt : std::optional<Erro>(escrito.error()));
      });
      PedidoHttp p{.metodo = "POST", .url = config_.url + "/audio/transcriptions"};
      p.cabecalhos.push_back({"Content-Type", corpo.TipoConteudo()});
      p.cabecalhos.push_back({"Accept", "application/json"});
      if (!config_.chave.empty()) p.cabecalhos.push_back({"Authorization", "Bearer " + config_.chave});
      p.leitorCorpo = [&tubo](char* destino, std::size_t n) { return tubo.Ler(destino, n); };
      p.tamanhoCorpo = TamanhoDoCorpo(fronteira, form);
      p.limiteCorpo = kMaxResposta;
      resposta = ExecutarHttp(ctx, p);
      // Solta o escritor se ele ainda espera o pedido levar bytes.
      tubo.FecharLeitura();
    }
    if (erroArquivo) return {Desfecho::Parar, Falha(*erroArquivo)};
    if (!resposta) {
      if (resposta.error().cancelado()) return {Desfecho::Parar, Falha(resposta.error())};
      return {Desfecho::Repetir, Falha("Não foi possível falar com o motor de transcrição em " + config_.url + ".")};
    }
    return avaliar(*resposta, pedido);
  }

  Tentativa avaliar(const RespostaHttp& r, const PedidoMotor& pedido) const {
    const auto status = std::to_string(r.status);
    if (r.Sucesso()) {
      if (r.falhaCorpo)
        return {Desfecho::Repetir, Falha("O motor de transcrição interrompeu a resposta antes do fim.")};
      if (r.corpoExcedido) return {Desfecho::Parar, Falha("A resposta do motor de transcrição é grande demais.")};
      auto lido = LerRespostaMotor(r.corpo, pedido.duracaoS);
      return {lido ? Desfecho::Pronto : Desfecho::Parar, std::move(lido)};
    }
    if (r.status == 401 || r.status == 403)
      return {Desfecho::Parar, Falha("O motor de transcrição recusou a chave de acesso (VBT_MOTOR_CHAVE).")};
    if (r.status == 400 || r.status == 413 || r.status == 415)
      return {Desfecho::Parar, Falha("O motor de transcrição recusou o áudio enviado (status " + status + ").")};
    if (r.status == 429 || r.status >= 500) {
      std::optional<std::chrono::seconds> espera;
      if (auto v = r.Cabecalho("Retry-After")) espera = LerRetryAfter(*v, std::time(nullptr));
      std::string texto = r.status == 429 ? "O motor de transcrição recusou pedidos demais seguidos (status 429)."
                                          : "O motor de transcrição falhou ao transcrever (status " + status + ").";
      return {Desfecho::Repetir, Falha(texto), espera};
    }
    return {Desfecho::Parar, Falha("O motor de transcrição respondeu com o status " + status +
                                   "; confira o endereço e o modelo do motor.")};
  }

  // O formulário e o áudio, lido uma vez em blocos; `erroArquivo` guarda a falha de leitura do disco.
  static Resultado<void> escreverCorpo(EscritorMultipart& corpo, const Formulario& form,
                                       const std::filesystem::path& audio, const Ctx& ctx,
                                       std::optional<Erro>& erroArquivo) {
    int fd = ::open(audio.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      erroArquivo = ErroSistema(errno, "open", audio.string());
      return Falha(*erroArquivo);
    }
    struct Fechar {
      int fd;
      ~Fechar() { ::close(fd); }
    } fechar{fd};
    if (auto ok = EscreverCabeca(corpo, form); !ok) return ok;
    std::vector<char> bloco(kBloco);
    std::int64_t restante = form.bytesArquivo;  // nem mais nem menos que o Content-Length anunciado
    while (restante > 0) {
      if (auto ok = ctx->Verificar(); !ok) return ok;
      auto quer = static_cast<std::size_t>(std::min<std::int64_t>(restante, kBloco));
      ssize_t n = ::read(fd, bloco.data(), quer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        erroArquivo = n < 0 ? ErroSistema(errno, "read", audio.string())
                            : Erro::Mensagem("O áudio " + audio.filename().string() + " encolheu durante o envio.");
        return Falha(*erroArquivo);
      }
      if (auto ok = corpo.Escrever({bloco.data(), static_cast<std::size_t>(n)}); !ok) return ok;
      restante -= n;
    }
    return corpo.Fechar();
  }

  ConfigMotor config_;
};

}  // namespace

std::string PromptDoVocabulario(const std::vector<std::string>& vocabulario) {
  std::string unido;
  for (const auto& termo : vocabulario) {
    auto t = termo;
    std::erase_if(t, [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (t.empty()) continue;
    if (!unido.empty()) unido += ", ";
    unido += t;
  }
  // O fim do 800º caractere UTF-8 (bytes de continuação não começam caractere).
  std::size_t corte = 0, caracteres = 0;
  while (corte < unido.size() && caracteres < kMaxPrompt) {
    ++corte;
    while (corte < unido.size() && (static_cast<unsigned char>(unido[corte]) & 0xC0) == 0x80) ++corte;
    ++caracteres;
  }
  if (corte == unido.size()) return unido;
  // Cortou no meio de uma palavra: volta ao último espaço, se houver.
  if (unido[corte] != ' ') {
    if (auto espaco = unido.rfind(' ', corte); espaco != std::string::npos && espaco > 0) corte = espaco;
  }
  unido.resize(corte);
  while (!unido.empty() && (unido.back() == ' ' || unido.back() == ',')) unido.pop_back();
  return unido;
}

std::optional<std::chrono::seconds> LerRetryAfter(std::string_view valor, std::time_t agora) {
  std::int64_t s = 0;
  auto [fim, ec] = std::from_chars(valor.data(), valor.data() + valor.size(), s);
  if (ec == std::errc{} && fim == valor.data() + valor.size()) {
    if (s < 0) return std::nullopt;
    return std::chrono::seconds(s);
  }
  std::string data(valor);
  std::time_t quando = curl_getdate(data.c_str(), nullptr);
  if (quando < 0) return std::nullopt;
  return std::chrono::seconds(std::max<std::int64_t>(0, quando - agora));
}

Resultado<std::unique_ptr<Motor>> CriarMotorOpenAI(const ConfigMotor& config) {
  if (config.url.empty())
    return Falha("Informe o endereço da API do motor de transcrição com --motor-url (ex.: https://servidor/v1).");
  if (!ValidarUrlHttp(config.url))
    return Falha("O endereço do motor de transcrição (--motor-url) não é uma URL http ou https válida.");
  if (!TextoDeCabecalho(config.chave))
    return Falha("A chave de acesso do motor de transcrição (VBT_MOTOR_CHAVE) tem caracteres inválidos.");
  if (!TextoDeCabecalho(config.modelo))
    return Falha("O nome do modelo do motor de transcrição (--motor-modelo) tem caracteres inválidos.");
  return std::make_unique<MotorOpenAI>(config);
}

}  // namespace verbeta::referencia
