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
#include "servico-referencia/pedido_motor.h"
#include "servico-referencia/resposta_openai.h"

namespace verbeta::referencia {

namespace {

constexpr std::size_t kBloco = 256 * 1024;
constexpr std::size_t kMaxPrompt = 800;
constexpr std::int64_t kMaxResposta = 256ll << 20;  // verbose_json de horas de fala, com folga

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
  if (ModeloDiarize(modelo)) {
    // Estes modelos recusam prompt e granularidades; o corte em trechos é obrigatório acima de 30 s.
    return {{"model", modelo}, {"language", "pt"}, {"response_format", "diarized_json"}, {"chunking_strategy", "auto"}};
  }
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

class MotorOpenAI final : public Motor {
 public:
  explicit MotorOpenAI(ConfigMotor config) : config_(std::move(config)) {}

  LimitesMotor Limites() const override {
    return {24'000'000, ModeloDiarize(config_.modelo) ? kMaiorPecaDiarizeS : 0};
  }
  // Os modelos -diarize e os servidores baseados no Whisper-X rotulam falantes; os outros dão um só por peça,
  // que casa com o da peça vizinha na sobreposição.
  bool SeparaFalantes(const Opcoes& o) const override { return o.SepararFalantes; }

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
    const int prazo = PrazoDaPeca(config_.prazoS, pedido.duracaoS);
    auto peca = Contexto::ComPrazo(ctx, std::chrono::seconds(prazo));
    auto resposta = PedirComTentativas(
        peca, config_, [&](const Ctx& c) { return enviar(pedido, form, c); },
        [this](const RespostaHttp& r) { return recusaDoFormato(r); });
    if (peca->Cancelado()) return Falha(PecaInterrompida(ctx, prazo));
    if (!resposta) return Falha(resposta.error());
    return LerRespostaOpenAI(resposta->corpo, pedido.duracaoS, SeparaFalantes(pedido.opcoes), config_.modelo);
  }

 private:
  // O modelo que não dá verbose_json (os gpt-4o-*-transcribe) recusa o formato com 400 "unsupported_value".
  std::optional<Erro> recusaDoFormato(const RespostaHttp& r) const {
    if (r.status != 400) return std::nullopt;
    auto e = LerErroDoMotor(r.corpo);
    if (!e || e->parametro != "response_format") return std::nullopt;
    return Erro::Mensagem(ModeloSemTempos(config_.modelo));
  }

  EnvioMotor enviar(const PedidoMotor& pedido, const Formulario& form, const Ctx& ctx) const {
    const auto fronteira = EscritorMultipart::NovaFronteira();
    Tubo tubo;
    EscritorMultipart corpo(fronteira, [&tubo](std::string_view b) { return tubo.Escrever(b); });
    std::optional<Erro> erroArquivo;
    EnvioMotor envio;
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
      envio.resposta = ExecutarHttp(ctx, p);
      // Solta o escritor se ele ainda espera o pedido levar bytes.
      tubo.FecharLeitura();
    }
    if (erroArquivo) return {Falha(*erroArquivo), true};
    return envio;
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

bool ModeloDiarize(std::string_view modelo) { return modelo.ends_with("-diarize"); }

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

Resultado<std::unique_ptr<Motor>> CriarMotorOpenAI(const ConfigMotor& config) {
  auto c = ConferirConfigHospedado(config, "https://api.openai.com/v1", "whisper-1");
  if (!c) return Falha(c.error());
  return std::make_unique<MotorOpenAI>(std::move(*c));
}

}  // namespace verbeta::referencia
