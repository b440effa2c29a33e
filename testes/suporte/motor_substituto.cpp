// O servidor substituto do motor de transcrição: conferência do formulário, formas de resposta e falhas.
#include "testes/suporte/motor_substituto.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <set>

#include "nucleo/base/sha256.h"
#include "nucleo/json/escritor.h"

namespace verbeta::teste {

namespace {

constexpr std::string_view kCaminho = "/v1/audio/transcriptions";

std::string TipoEsperado(std::string_view nome) {
  auto ponto = nome.rfind('.');
  auto ext = ponto == std::string_view::npos ? std::string() : std::string(nome.substr(ponto));
  if (ext == ".ogg" || ext == ".oga" || ext == ".opus") return "audio/ogg";
  if (ext == ".m4a" || ext == ".mp4") return "audio/mp4";
  if (ext == ".mp3" || ext == ".mpga" || ext == ".mpeg") return "audio/mpeg";
  if (ext == ".wav") return "audio/wav";
  if (ext == ".flac") return "audio/flac";
  if (ext == ".webm") return "audio/webm";
  return "";
}

std::size_t Caracteres(std::string_view s) {
  return static_cast<std::size_t>(std::ranges::count_if(s, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string CorpoDeErro(std::string_view mensagem, std::string_view tipo) {
  json::EscritorJson e;
  e.InicioObjeto();
  e.Membro("error");
  e.InicioObjeto();
  e.Membro("message");
  e.Texto(mensagem);
  e.Membro("type");
  e.Texto(tipo);
  e.Membro("code");
  e.Nulo();
  e.FimObjeto();
  e.FimObjeto();
  return e.Terminar().value_or("{}");
}

// Confere o formulário como a API o documenta e anota cada desvio em `p.problemas`.
void ConferirFormulario(const httplib::Request& req, const std::string& modelo, PedidoRecebido& p) {
  static const std::set<std::string> kConhecidos{"file",        "model",       "language", "response_format",
                                                 "temperature", "prompt",      "timestamp_granularities[]"};
  if (!req.is_multipart_form_data()) p.problemas.push_back("o corpo não é multipart/form-data");
  std::size_t arquivos = 0;
  for (const auto& [nome, parte] : req.files) {
    if (!kConhecidos.contains(nome)) p.problemas.push_back("campo desconhecido: " + nome);
    if (nome == "file") {
      ++arquivos;
      p.nomeArquivo = parte.filename;
      p.tipoArquivo = parte.content_type;
      p.bytesArquivo = static_cast<std::int64_t>(parte.content.size());
      Sha256 sha;
      sha.Acrescentar(parte.content.data(), parte.content.size());
      p.sha256Arquivo = sha.Hex();
    } else {
      if (!parte.filename.empty()) p.problemas.push_back("o campo " + nome + " veio como arquivo");
      p.campos.emplace(nome, parte.content);
    }
  }
  if (arquivos != 1) p.problemas.push_back("o formulário deve ter um campo file");
  if (arquivos == 1) {
    auto esperado = TipoEsperado(p.nomeArquivo);
    if (esperado.empty()) p.problemas.push_back("nome de arquivo sem extensão de áudio: " + p.nomeArquivo);
    if (p.tipoArquivo != esperado)
      p.problemas.push_back("o tipo " + p.tipoArquivo + " não combina com o arquivo " + p.nomeArquivo);
    if (p.bytesArquivo == 0) p.problemas.push_back("o arquivo veio vazio");
  }
  auto unico = [&](const std::string& nome, const std::string& valor) {
    auto [de, ate] = p.campos.equal_range(nome);
    if (std::distance(de, ate) != 1 || de->second != valor) p.problemas.push_back(nome + " deve ser " + valor);
  };
  unico("model", modelo);
  unico("language", "pt");
  unico("response_format", "verbose_json");
  unico("temperature", "0");
  std::multiset<std::string> granularidades;
  for (auto [de, ate] = p.campos.equal_range("timestamp_granularities[]"); de != ate; ++de) granularidades.insert(de->second);
  if (granularidades != std::multiset<std::string>{"segment", "word"})
    p.problemas.push_back("timestamp_granularities[] deve vir com word e com segment");
  auto [de, ate] = p.campos.equal_range("prompt");
  if (auto n = std::distance(de, ate); n > 1 || (n == 1 && (de->second.empty() || Caracteres(de->second) > 800)))
    p.problemas.push_back("prompt deve ser um só, não vazio e com até 800 caracteres");
}

}  // namespace

std::string RespostaDeExemplo(FormaResposta forma) {
  switch (forma) {
    case FormaResposta::PalavrasNoTopo:
      return R"({"task":"transcribe","language":"portuguese","duration":6.5,)"
             R"("text":"Bom dia a todos. A audiência está aberta.","segments":[)"
             R"({"id":0,"seek":0,"start":0.0,"end":2.4,"text":" Bom dia a todos.","tokens":[50364,3286,4538],)"
             R"("temperature":0.0,"avg_logprob":-0.21,"compression_ratio":0.92,"no_speech_prob":0.01},)"
             R"({"id":1,"seek":0,"start":2.4,"end":6.0,"text":" A audiência está aberta.","tokens":[50484,316],)"
             R"("temperature":0.0,"avg_logprob":-0.18,"compression_ratio":0.92,"no_speech_prob":0.02}],)"
             R"("words":[{"word":"Bom","start":0.0,"end":0.4},{"word":"dia","start":0.4,"end":0.9},)"
             R"({"word":"a","start":0.9,"end":1.1},{"word":"todos.","start":1.1,"end":2.2},)"
             R"({"word":"A","start":2.6,"end":2.8},{"word":"audiência","start":2.8,"end":3.9},)"
             R"({"word":"está","start":3.9,"end":4.5},{"word":"aberta.","start":4.5,"end":5.8}]})";
    case FormaResposta::PalavrasPorSegmento:
      return R"({"task":"transcribe","language":"pt","duration":6.5,)"
             R"("text":" Bom dia a todos. A audiência está aberta.","segments":[)"
             R"({"id":1,"seek":0,"start":0.0,"end":2.4,"text":" Bom dia a todos.","tokens":[50364,3286],)"
             R"("temperature":0.0,"avg_logprob":-0.21,"compression_ratio":0.92,"no_speech_prob":0.01,"words":[)"
             R"({"start":0.0,"end":0.4,"word":" Bom","probability":0.91},)"
             R"({"start":0.4,"end":0.9,"word":" dia","probability":0.88},)"
             R"({"start":0.9,"end":1.1,"word":" a","probability":0.62},)"
             R"({"start":1.1,"end":2.2,"word":" todos.","probability":0.95}]},)"
             R"({"id":2,"seek":0,"start":2.4,"end":6.0,"text":" A audiência está aberta.","tokens":[50484,316],)"
             R"("temperature":0.0,"avg_logprob":-0.18,"compression_ratio":0.92,"no_speech_prob":0.02,"words":[)"
             R"({"start":2.6,"end":2.8,"word":" A","probability":0.7},)"
             R"({"start":2.8,"end":3.9,"word":" audiência","probability":0.83},)"
             R"({"start":3.9,"end":4.5,"word":" está","probability":0.97},)"
             R"({"start":4.5,"end":5.8,"word":" aberta.","probability":0.99}]}]})";
    case FormaResposta::Falantes:
      return R"({"task":"transcribe","duration":6.5,"text":"Bom dia a todos. Bom dia, doutor. A audiência está aberta.",)"
             R"("segments":[{"type":"transcript.text.segment","id":"seg_0","start":0.0,"end":2.4,)"
             R"("text":"Bom dia a todos.","speaker":"A"},)"
             R"({"type":"transcript.text.segment","id":"seg_1","start":2.4,"end":4.0,"text":"Bom dia, doutor.","speaker":"B"},)"
             R"({"type":"transcript.text.segment","id":"seg_2","start":4.0,"end":6.0,)"
             R"("text":"A audiência está aberta.","speaker":"A"}]})";
    case FormaResposta::Vazia:
      return R"({"task":"transcribe","language":"portuguese","duration":6.5,"text":"","segments":[],"words":[]})";
  }
  return "{}";
}

Resultado<FormaResposta> LerForma(std::string_view nome) {
  if (nome == "palavras") return FormaResposta::PalavrasNoTopo;
  if (nome == "segmentos") return FormaResposta::PalavrasPorSegmento;
  if (nome == "falantes") return FormaResposta::Falantes;
  if (nome == "vazia") return FormaResposta::Vazia;
  return Falha("Forma de resposta desconhecida: " + std::string(nome) + ".");
}

Resultado<AcaoFalha> LerAcao(std::string_view texto) {
  auto numero = [](std::string_view s, int& n) {
    auto [fim, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc{} && fim == s.data() + s.size() && n >= 0;
  };
  AcaoFalha a;
  if (texto == "cortado") return AcaoFalha{.tipo = AcaoFalha::Tipo::Cortado};
  if (texto == "nao_json") return AcaoFalha{.tipo = AcaoFalha::Tipo::NaoJson};
  if (texto.starts_with("lento=")) {
    int ms = 0;
    if (numero(texto.substr(6), ms)) return AcaoFalha{.tipo = AcaoFalha::Tipo::Lento, .demora = std::chrono::milliseconds(ms)};
  } else {
    auto dois = texto.find(':');
    bool ok = numero(texto.substr(0, dois), a.status) && a.status >= 100 && a.status <= 599;
    if (ok && dois != std::string_view::npos) ok = numero(texto.substr(dois + 1), a.retryAfter);
    if (ok) return a;
  }
  return Falha("Ação de falha desconhecida: " + std::string(texto) + ".");
}

MotorSubstituto::MotorSubstituto(Config config) : config_(std::move(config)), servidor_(std::make_unique<httplib::Server>()) {
  servidor_->Post(std::string(kCaminho), [this](const httplib::Request& req, httplib::Response& res) { atender(req, res); });
  servidor_->Get("/_registro", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(RegistroJson(), "application/json");
  });
  porta_ = config_.porta > 0 && servidor_->bind_to_port("127.0.0.1", config_.porta) ? config_.porta
                                                                                  : servidor_->bind_to_any_port("127.0.0.1");
  fio_ = std::thread([this] { servidor_->listen_after_bind(); });
}

MotorSubstituto::~MotorSubstituto() {
  {
    std::lock_guard trava(mu_);
    parando_ = true;
  }
  parar_.notify_all();
  servidor_->stop();
  if (fio_.joinable()) fio_.join();
}

std::string MotorSubstituto::Url() const { return "http://127.0.0.1:" + std::to_string(porta_) + "/v1"; }

Resultado<void> MotorSubstituto::Programar(const std::vector<std::string>& acoes) {
  std::vector<AcaoFalha> lidas;
  for (const auto& a : acoes) {
    auto lida = LerAcao(a);
    if (!lida) return Falha(lida.error());
    lidas.push_back(*lida);
  }
  std::lock_guard trava(mu_);
  acoes_.insert(acoes_.end(), lidas.begin(), lidas.end());
  return {};
}

std::vector<PedidoRecebido> MotorSubstituto::Pedidos() const {
  std::lock_guard trava(mu_);
  return pedidos_;
}

std::string MotorSubstituto::RegistroJson() const {
  auto pedidos = Pedidos();
  json::EscritorJson e;
  e.InicioLista();
  for (const auto& p : pedidos) {
    e.InicioObjeto();
    e.Membro("campos");
    e.InicioObjeto();
    for (auto i = p.campos.begin(); i != p.campos.end(); i = p.campos.upper_bound(i->first)) {
      e.Membro(i->first);
      e.InicioLista();
      for (auto [de, ate] = p.campos.equal_range(i->first); de != ate; ++de) e.Texto(de->second);
      e.FimLista();
    }
    e.FimObjeto();
    e.Membro("nomeArquivo");
    e.Texto(p.nomeArquivo);
    e.Membro("tipoArquivo");
    e.Texto(p.tipoArquivo);
    e.Membro("bytesArquivo");
    e.Inteiro(p.bytesArquivo);
    e.Membro("sha256Arquivo");
    e.Texto(p.sha256Arquivo);
    e.Membro("problemas");
    e.ListaTexto(p.problemas);
    e.Membro("status");
    e.Inteiro(p.status);
    e.FimObjeto();
  }
  e.FimLista();
  return e.Terminar().value_or("[]");
}

void MotorSubstituto::atender(const httplib::Request& req, httplib::Response& res) {
  PedidoRecebido p;
  p.chegada = std::chrono::steady_clock::now();
  ConferirFormulario(req, config_.modelo, p);
  auto autorizacao = req.get_header_value("Authorization");
  bool chaveCerta = config_.chave.empty() ? !req.has_header("Authorization") : autorizacao == "Bearer " + config_.chave;

  // O pedido entra no registro ao chegar (status 0), para que se veja o que está no motor agora.
  std::optional<AcaoFalha> acao;
  std::size_t indice = 0;
  {
    std::lock_guard trava(mu_);
    if (!acoes_.empty()) {
      acao = acoes_.front();
      acoes_.pop_front();
    }
    indice = pedidos_.size();
    pedidos_.push_back(p);
  }
  auto registrar = [&](int status) {
    std::lock_guard trava(mu_);
    pedidos_[indice].status = status;
  };

  if (!chaveCerta) {
    // Como a API hospedada, a mensagem ecoa a chave recebida: quem chama não pode repeti-la.
    res.status = 401;
    res.set_content(CorpoDeErro("Incorrect API key provided: " + autorizacao, "invalid_request_error"), "application/json");
    return registrar(401);
  }
  if (!p.problemas.empty()) {
    std::string tudo;
    for (const auto& problema : p.problemas) tudo += problema + "; ";
    res.status = 400;
    res.set_content(CorpoDeErro(tudo, "invalid_request_error"), "application/json");
    return registrar(400);
  }
  if (acao && acao->tipo == AcaoFalha::Tipo::Status) {
    res.status = acao->status;
    if (acao->retryAfter >= 0) res.set_header("Retry-After", std::to_string(acao->retryAfter));
    res.set_content(CorpoDeErro("Falha programada.", "server_error"), "application/json");
    return registrar(acao->status);
  }
  if (acao && acao->tipo == AcaoFalha::Tipo::NaoJson) {
    res.set_content("<html><body>502 Bad Gateway</body></html>", "text/html");
    return registrar(200);
  }
  if (acao && acao->tipo == AcaoFalha::Tipo::Lento) {
    std::unique_lock trava(mu_);
    parar_.wait_for(trava, acao->demora, [this] { return parando_; });
  }
  auto corpo = RespostaDeExemplo(config_.forma);
  if (acao && acao->tipo == AcaoFalha::Tipo::Cortado) {
    // Anuncia o corpo inteiro e fecha a conexão na metade dele.
    res.set_content_provider(corpo.size(), "application/json",
                             [corpo](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               if (offset > 0) return false;
                               sink.write(corpo.data(), corpo.size() / 2);
                               return true;
                             });
    return registrar(200);
  }
  res.set_content(corpo, "application/json");
  registrar(200);
}

}  // namespace verbeta::teste
