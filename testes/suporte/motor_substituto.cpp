// O servidor substituto do motor de transcrição: conferência do formulário, formas de resposta e falhas.
#include "testes/suporte/motor_substituto.h"

#include <httplib.h>

#include <algorithm>
#include <charconv>
#include <set>

#include "nucleo/base/sha256.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"

namespace verbeta::teste {

namespace {

// The route served by atender. The constructor registers it.
constexpr std::string_view kCaminho = "/v1/audio/transcriptions";

// Maps the exact extension after the last dot to the Content-Type the file part must carry. A
// missing or unlisted extension, including upper-case ones such as ".MP3", gives an empty string.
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

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). "audiência" is 10 bytes but
// 9 characters.
std::size_t Caracteres(std::string_view s) {
  return static_cast<std::size_t>(std::ranges::count_if(s, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Builds the nested body {"error":{message,type,param,code}} used for Api::OpenAI routes. An empty
// param or code becomes JSON null, and a writer failure yields "{}".
std::string CorpoDeErro(std::string_view mensagem, std::string_view tipo, std::string_view param = {},
                        std::string_view codigo = {}) {
  json::EscritorJson e;
  e.InicioObjeto();
  e.Membro("error");
  e.InicioObjeto();
  e.Membro("message");
  e.Texto(mensagem);
  e.Membro("type");
  e.Texto(tipo);
  e.Membro("param");
  if (param.empty()) e.Nulo(); else e.Texto(param);
  e.Membro("code");
  if (codigo.empty()) e.Nulo(); else e.Texto(codigo);
  e.FimObjeto();
  e.FimObjeto();
  return e.Terminar().value_or("{}");
}

// O corpo de erro de cada API: {"error":{...}} (OpenAI), {"err_code","err_msg"} (/listen), {"error":"..."} (/v2).
enum class Api { OpenAI, Listen, V2 };
// Listen bodies carry err_code, err_msg and a fixed request_id. V2 and any other value get a
// single "error" string.
std::string CorpoDeErroDa(Api api, std::string_view mensagem) {
  json::EscritorJson e;
  e.InicioObjeto();
  if (api == Api::Listen) {
    e.Membro("err_code"), e.Texto("Bad Request");
    e.Membro("err_msg"), e.Texto(mensagem);
    e.Membro("request_id"), e.Texto("00000000-0000-4000-8000-000000000000");
  } else {
    e.Membro("error"), e.Texto(mensagem);
  }
  e.FimObjeto();
  return e.Terminar().value_or("{}");
}

bool ModeloDiarize(const std::string& modelo) { return modelo.ends_with("-diarize"); }
// Os modelos hospedados que só respondem json ou text.
bool ModeloSoTexto(const std::string& modelo) {
  return modelo.starts_with("gpt-4o-") && modelo.ends_with("-transcribe");
}

// Confere o formulário como a API o documenta e anota cada desvio em `p.problemas`.
void ConferirFormulario(const httplib::Request& req, const std::string& modelo, PedidoRecebido& p) {
  // Names the form may carry. Any other name is reported, but it is still stored in campos and
  // shows up in the log.
  static const std::set<std::string> kConhecidos{"file",        "model",  "language", "response_format",
                                                 "temperature", "prompt", "timestamp_granularities[]",
                                                 "chunking_strategy"};
  if (!req.is_multipart_form_data()) p.problemas.push_back("o corpo não é multipart/form-data");
  std::size_t arquivos = 0;
  // In cpp-httplib, req.files holds every multipart part, text fields included, so the plain
  // fields are read here too.
  for (const auto& [nome, parte] : req.files) {
    if (!kConhecidos.contains(nome)) p.problemas.push_back("campo desconhecido: " + nome);
    if (nome == "file") {
      ++arquivos;
      // With several file parts, the last one fills these fields. The count check below still
      // reports the extra parts.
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
  // Zero file parts and several file parts are both errors. The type, extension and size checks
  // run only with exactly one.
  if (arquivos != 1) p.problemas.push_back("o formulário deve ter um campo file");
  if (arquivos == 1) {
    auto esperado = TipoEsperado(p.nomeArquivo);
    if (esperado.empty()) p.problemas.push_back("nome de arquivo sem extensão de áudio: " + p.nomeArquivo);
    // An empty esperado also differs from any type, so an unknown extension produces two problems.
    if (p.tipoArquivo != esperado)
      p.problemas.push_back("o tipo " + p.tipoArquivo + " não combina com o arquivo " + p.nomeArquivo);
    if (p.bytesArquivo == 0) p.problemas.push_back("o arquivo veio vazio");
  }
  // The field must appear exactly once with exactly this value, so absent and repeated both fail.
  // de->second is only read when the count is 1.
  auto unico = [&](const std::string& nome, const std::string& valor) {
    auto [de, ate] = p.campos.equal_range(nome);
    if (std::distance(de, ate) != 1 || de->second != valor) p.problemas.push_back(nome + " deve ser " + valor);
  };
  unico("model", modelo);
  unico("language", "pt");
  // Diarize models need diarized_json and chunking_strategy auto, and must not send prompt or
  // granularities. The remaining checks are skipped for them.
  if (ModeloDiarize(modelo)) {
    unico("response_format", "diarized_json");
    unico("chunking_strategy", "auto");
    for (const char* proibido : {"prompt", "timestamp_granularities[]"})
      if (p.campos.contains(proibido)) p.problemas.push_back(std::string(proibido) + " não é aceito por " + modelo);
    return;
  }
  // For these models, response_format and temperature are not checked here. atender refuses
  // anything but json after comecar has run.
  if (ModeloSoTexto(modelo)) return;  // o formato é conferido na resposta, como a API faz
  if (p.campos.contains("chunking_strategy")) p.problemas.push_back("chunking_strategy só vale com diarize");
  unico("response_format", "verbose_json");
  unico("temperature", "0");
  std::multiset<std::string> granularidades;
  // The multiset comparison needs exactly one "segment" and one "word", in any order. A duplicate
  // or a third value fails.
  for (auto [de, ate] = p.campos.equal_range("timestamp_granularities[]"); de != ate; ++de) granularidades.insert(de->second);
  if (granularidades != std::multiset<std::string>{"segment", "word"})
    p.problemas.push_back("timestamp_granularities[] deve vir com word e com segment");
  auto [de, ate] = p.campos.equal_range("prompt");
  // prompt is optional. If sent, it must appear once, be non-empty and hold at most 800 code
  // points, not bytes.
  if (auto n = std::distance(de, ate); n > 1 || (n == 1 && (de->second.empty() || Caracteres(de->second) > 800)))
    p.problemas.push_back("prompt deve ser um só, não vazio e com até 800 caracteres");
}

}  // namespace

// Fixed bodies, one per FormaResposta. PalavrasNoTopo keeps words in a top-level list.
// PalavrasPorSegmento nests words, with leading spaces and probabilities, inside each segment.
// Falantes has speaker-labelled segments and no word list. Vazia has empty text and empty lists.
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
  // Reached only for a value outside the listed enumerators.
  return "{}";
}

// The segment starts (0.08, 2.6, 4.2) and speakers A, B, A agree with kPalavras and kFalas. A
// usage member is added.
std::string RespostaDiarizada() {
  return R"({"task":"transcribe","duration":6.5,"text":"Bom dia a todos. Bom dia, doutor. A audiência está aberta.",)"
         R"("segments":[{"type":"transcript.text.segment","id":"seg_0","start":0.08,"end":2.4,)"
         R"("text":"Bom dia a todos.","speaker":"A"},)"
         R"({"type":"transcript.text.segment","id":"seg_1","start":2.6,"end":4.0,"text":"Bom dia, doutor.","speaker":"B"},)"
         R"({"type":"transcript.text.segment","id":"seg_2","start":4.2,"end":6.0,)"
         R"("text":"A audiência está aberta.","speaker":"A"}],"usage":{"type":"duration","seconds":7}})";
}

namespace {

// One word of the shared sample: the bare form, the punctuated form, times in seconds, confidence,
// and speaker index 0 or 1.
struct PalavraExemplo {
  const char* palavra;
  const char* pontuada;
  double inicio, fim, confianca;
  int falante;
};
// As falas de exemplo: o falante 0 abre, o 1 responde, o 0 continua.
const PalavraExemplo kPalavras[] = {
    {"bom", "Bom", 0.08, 0.4, 0.99, 0},   {"dia", "dia", 0.4, 0.9, 0.98, 0},      {"a", "a", 0.9, 1.1, 0.62, 0},
    {"todos", "todos.", 1.1, 2.2, 0.95, 0}, {"bom", "Bom", 2.6, 3.0, 0.97, 1},    {"dia", "dia,", 3.0, 3.4, 0.96, 1},
    {"doutor", "doutor.", 3.4, 4.0, 0.91, 1}, {"a", "A", 4.2, 4.4, 0.7, 0},       {"audiência", "audiência", 4.4, 5.0, 0.83, 0},
    {"está", "está", 5.0, 5.4, 0.97, 0},  {"aberta", "aberta.", 5.4, 6.0, 0.99, 0},
};
// Half-open ranges into kPalavras, one per utterance: [0,4), [4,7) and [7,11). Each utterance's
// speaker is read from its first word, so a range must start at a word of that speaker.
const std::pair<std::size_t, std::size_t> kFalas[] = {{0, 4}, {4, 7}, {7, 11}};

// Writes kPalavras[de, ate) as /listen word objects. The comma-chained speaker and
// speaker_confidence members are written only when diarize is set.
void PalavrasListen(json::EscritorJson& e, std::size_t de, std::size_t ate, bool diarize) {
  e.InicioLista();
  for (std::size_t i = de; i < ate; ++i) {
    const auto& w = kPalavras[i];
    e.InicioObjeto();
    e.Membro("word"), e.Texto(w.palavra);
    e.Membro("start"), e.Real(w.inicio);
    e.Membro("end"), e.Real(w.fim);
    e.Membro("confidence"), e.Real(w.confianca);
    if (diarize) e.Membro("speaker"), e.Inteiro(w.falante), e.Membro("speaker_confidence"), e.Real(0.8);
    e.Membro("punctuated_word"), e.Texto(w.pontuada);
    e.FimObjeto();
  }
  e.FimLista();
}

// Joins the punctuated forms with single spaces. TextoDaFala(4, 7) is "Bom dia, doutor.".
std::string TextoDaFala(std::size_t de, std::size_t ate) {
  std::string t;
  for (std::size_t i = de; i < ate; ++i) t += (t.empty() ? "" : " ") + std::string(kPalavras[i].pontuada);
  return t;
}

}  // namespace

// One channel holds one alternative with the whole transcript and all 11 words. Then come the
// utterances from kFalas, each spanning its first word's start to its last word's end: u1 runs
// from 2.6 to 4.0.
std::string RespostaListen(bool diarize) {
  json::EscritorJson e;
  e.InicioObjeto();
  e.Membro("metadata"), e.InicioObjeto();
  e.Membro("request_id"), e.Texto("00000000-0000-4000-8000-000000000001");
  e.Membro("duration"), e.Real(6.5);
  e.Membro("channels"), e.Inteiro(1);
  e.FimObjeto();
  e.Membro("results"), e.InicioObjeto();
  // Opens a list and an object in one line. The FimObjeto, FimLista pairs below close them in
  // reverse order.
  e.Membro("channels"), e.InicioLista(), e.InicioObjeto();
  e.Membro("alternatives"), e.InicioLista(), e.InicioObjeto();
  e.Membro("transcript"), e.Texto(TextoDaFala(0, std::size(kPalavras)));
  e.Membro("confidence"), e.Real(0.93);
  e.Membro("words");
  PalavrasListen(e, 0, std::size(kPalavras), diarize);
  e.FimObjeto(), e.FimLista();
  e.FimObjeto(), e.FimLista();
  e.Membro("utterances"), e.InicioLista();
  for (std::size_t u = 0; u < std::size(kFalas); ++u) {
    const auto [de, ate] = kFalas[u];
    e.InicioObjeto();
    e.Membro("start"), e.Real(kPalavras[de].inicio);
    e.Membro("end"), e.Real(kPalavras[ate - 1].fim);
    e.Membro("confidence"), e.Real(0.93);
    e.Membro("channel"), e.Inteiro(0);
    e.Membro("transcript"), e.Texto(TextoDaFala(de, ate));
    e.Membro("words");
    PalavrasListen(e, de, ate, diarize);
    if (diarize) e.Membro("speaker"), e.Inteiro(kPalavras[de].falante);
    e.Membro("id"), e.Texto("u" + std::to_string(u));
    e.FimObjeto();
  }
  e.FimLista();
  e.FimObjeto();
  e.FimObjeto();
  return e.Terminar().value_or("{}");
}

// Times are converted to milliseconds, rounded half up: 0.08 s becomes 80. Speakers are letters
// 'A' + index. Without falantes, each word's speaker is null and utterances is null.
std::string TranscricaoPronta(const std::string& id, bool falantes) {
  auto ms = [](double s) { return static_cast<std::int64_t>(s * 1000 + 0.5); };
  auto palavras = [&](json::EscritorJson& e, std::size_t de, std::size_t ate) {
    e.InicioLista();
    for (std::size_t i = de; i < ate; ++i) {
      const auto& w = kPalavras[i];
      e.InicioObjeto();
      e.Membro("text"), e.Texto(w.pontuada);
      e.Membro("start"), e.Inteiro(ms(w.inicio));
      e.Membro("end"), e.Inteiro(ms(w.fim));
      e.Membro("confidence"), e.Real(w.confianca);
      e.Membro("speaker");
      if (falantes) e.Texto(std::string(1, static_cast<char>('A' + w.falante))); else e.Nulo();
      e.FimObjeto();
    }
    e.FimLista();
  };
  json::EscritorJson e;
  e.InicioObjeto();
  e.Membro("id"), e.Texto(id);
  e.Membro("status"), e.Texto("completed");
  e.Membro("language_code"), e.Texto("pt");
  e.Membro("audio_duration"), e.Real(6.5);
  e.Membro("text"), e.Texto(TextoDaFala(0, std::size(kPalavras)));
  e.Membro("words");
  palavras(e, 0, std::size(kPalavras));
  e.Membro("utterances");
  if (!falantes) {
    e.Nulo();
  } else {
    e.InicioLista();
    for (const auto& [de, ate] : kFalas) {
      e.InicioObjeto();
      e.Membro("confidence"), e.Real(0.93);
      e.Membro("start"), e.Inteiro(ms(kPalavras[de].inicio));
      e.Membro("end"), e.Inteiro(ms(kPalavras[ate - 1].fim));
      e.Membro("text"), e.Texto(TextoDaFala(de, ate));
      e.Membro("speaker"), e.Texto(std::string(1, static_cast<char>('A' + kPalavras[de].falante)));
      e.Membro("words");
      palavras(e, de, ate);
      e.FimObjeto();
    }
    e.FimLista();
  }
  e.Membro("error"), e.Nulo();
  e.FimObjeto();
  return e.Terminar().value_or("{}");
}

// Any name other than these four fails, with the name quoted in the message.
Resultado<FormaResposta> LerForma(std::string_view nome) {
  if (nome == "palavras") return FormaResposta::PalavrasNoTopo;
  if (nome == "segmentos") return FormaResposta::PalavrasPorSegmento;
  if (nome == "falantes") return FormaResposta::Falantes;
  if (nome == "vazia") return FormaResposta::Vazia;
  return Falha("Forma de resposta desconhecida: " + std::string(nome) + ".");
}

// Accepts a keyword, "lento=<ms>", "<status>" or "<status>:<retryAfter>".
Resultado<AcaoFalha> LerAcao(std::string_view texto) {
  // The whole text must be a non-negative decimal, so "12x", "-1" and "" all fail.
  auto numero = [](std::string_view s, int& n) {
    auto [fim, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    return ec == std::errc{} && fim == s.data() + s.size() && n >= 0;
  };
  AcaoFalha a;
  if (texto == "cortado") return AcaoFalha{.tipo = AcaoFalha::Tipo::Cortado};
  if (texto == "nao_json") return AcaoFalha{.tipo = AcaoFalha::Tipo::NaoJson};
  if (texto == "cota") return AcaoFalha{.tipo = AcaoFalha::Tipo::Cota, .status = 429};
  if (texto == "detalhe") return AcaoFalha{.tipo = AcaoFalha::Tipo::Detalhe, .status = 404};
  if (texto == "erro200") return AcaoFalha{.tipo = AcaoFalha::Tipo::Erro200, .status = 200};
  // A "lento=" with a bad number does not fall through to the status branch. It reaches the
  // failure below.
  if (texto.starts_with("lento=")) {
    int ms = 0;
    if (numero(texto.substr(6), ms)) return AcaoFalha{.tipo = AcaoFalha::Tipo::Lento, .demora = std::chrono::milliseconds(ms)};
  } else {
    auto dois = texto.find(':');
    // "503:2" gives status 503 and retryAfter 2. "503" leaves retryAfter unchanged. "700" fails
    // the range check, and "503:" fails because an empty text is not a number.
    bool ok = numero(texto.substr(0, dois), a.status) && a.status >= 100 && a.status <= 599;
    if (ok && dois != std::string_view::npos) ok = numero(texto.substr(dois + 1), a.retryAfter);
    if (ok) return a;
  }
  return Falha("Ação de falha desconhecida: " + std::string(texto) + ".");
}

// The three /v2 patterns accept POST, GET and DELETE through one handler, which reports a wrong
// method itself. The last pattern captures the transcript id.
MotorSubstituto::MotorSubstituto(Config config) : config_(std::move(config)), servidor_(std::make_unique<httplib::Server>()) {
  servidor_->Post(std::string(kCaminho), [this](const httplib::Request& req, httplib::Response& res) { atender(req, res); });
  servidor_->Post("/v1/listen", [this](const httplib::Request& req, httplib::Response& res) { atenderListen(req, res); });
  for (const char* caminho : {"/v2/upload", "/v2/transcript", R"(/v2/transcript/([^/]+))"}) {
    auto f = [this](const httplib::Request& req, httplib::Response& res) { atenderTranscricao(req, res); };
    servidor_->Post(caminho, f);
    servidor_->Get(caminho, f);
    servidor_->Delete(caminho, f);
  }
  servidor_->Get("/_registro", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(RegistroJson(), "application/json");
  });
  // Uses config_.porta when it is positive and binds. Otherwise any free port is used, and porta_
  // keeps whichever one was bound.
  porta_ = config_.porta > 0 && servidor_->bind_to_port("127.0.0.1", config_.porta) ? config_.porta
                                                                                  : servidor_->bind_to_any_port("127.0.0.1");
  fio_ = std::thread([this] { servidor_->listen_after_bind(); });
  // Parar antes de o laço começar o deixaria rodando para sempre.
  while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// parando_ is set under mu_ before the notify, so a Lento wait, whose predicate reads it under
// mu_, cannot miss the wake-up. stop then lets the listen thread end so it can be joined.
MotorSubstituto::~MotorSubstituto() {
  {
    std::lock_guard trava(mu_);
    parando_ = true;
  }
  parar_.notify_all();
  servidor_->stop();
  if (fio_.joinable()) fio_.join();
}

// The base includes /v1, so the transcription route is this plus "/audio/transcriptions". /v2 and
// /_registro are not under it.
std::string MotorSubstituto::Url() const { return "http://127.0.0.1:" + std::to_string(porta_) + "/v1"; }

// Every text is parsed before any is queued, so one bad entry leaves the queue unchanged. New
// actions go after those still pending, and each request consumes one from the front.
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

// Returns a copy taken under the lock, so callers can read while server threads keep appending.
std::vector<PedidoRecebido> MotorSubstituto::Pedidos() const {
  std::lock_guard trava(mu_);
  return pedidos_;
}

// Serves /_registro. Repeated form fields or parameters are grouped into one list per name.
std::string MotorSubstituto::RegistroJson() const {
  auto pedidos = Pedidos();
  json::EscritorJson e;
  e.InicioLista();
  for (const auto& p : pedidos) {
    e.InicioObjeto();
    e.Membro("metodo");
    e.Texto(p.metodo);
    e.Membro("caminho");
    e.Texto(p.caminho);
    e.Membro("campos");
    e.InicioObjeto();
    // upper_bound skips every entry with the same key, so each name is written once.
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

// Maps each transcript id to whether it was deleted.
std::map<std::string, bool> MotorSubstituto::Transcricoes() const {
  std::lock_guard trava(mu_);
  std::map<std::string, bool> r;
  for (const auto& [id, t] : transcricoes_) r[id] = t.apagada;
  return r;
}

// The index stays valid because pedidos_ is only appended to.
void MotorSubstituto::registrar(std::size_t indice, int status) {
  std::lock_guard trava(mu_);
  pedidos_[indice].status = status;
}

// Shared start of every handler. It returns true when it has already answered: wrong key, recorded
// problems, or a programmed response. It returns false when the caller must send the normal reply:
// no action, Lento after its wait, or Cortado. The action is dequeued before the key and problem
// checks, so it is spent even when those checks answer.
bool MotorSubstituto::comecar(const httplib::Request& req, httplib::Response& res, PedidoRecebido p,
                              const std::string& chaveEsperada, std::size_t& indice, std::optional<AcaoFalha>& acao) {
  p.chegada = std::chrono::steady_clock::now();
  p.metodo = req.method;
  p.caminho = req.path;
  const auto api = req.path.starts_with("/v2/") ? Api::V2 : req.path == "/v1/listen" ? Api::Listen : Api::OpenAI;
  const auto autorizacao = req.get_header_value("Authorization");
  // With no key configured, any Authorization header is wrong. Otherwise the header must equal
  // chaveEsperada exactly, prefix included: "Bearer " for /v1, "Token " for /listen, and bare for
  // /v2.
  const bool chaveCerta = config_.chave.empty() ? !req.has_header("Authorization") : autorizacao == chaveEsperada;
  {
    // O pedido entra no registro ao chegar (status 0), para que se veja o que está no motor agora.
    std::lock_guard trava(mu_);
    if (!acoes_.empty()) {
      acao = acoes_.front();
      acoes_.pop_front();
    }
    // The index is taken under the same lock as the push, so concurrent requests get distinct
    // entries.
    indice = pedidos_.size();
    pedidos_.push_back(std::move(p));
  }
  // Every early answer records its status, so the log matches what was sent.
  auto responder = [&](int status, const std::string& corpo, const char* tipo = "application/json") {
    res.status = status;
    res.set_content(corpo, tipo);
    registrar(indice, status);
    return true;
  };
  if (!chaveCerta) {
    // Como as APIs hospedadas, a mensagem ecoa a chave recebida: quem chama não pode repeti-la.
    if (api == Api::OpenAI)
      return responder(401, CorpoDeErro("Incorrect API key provided: " + autorizacao, "invalid_request_error", "",
                                        "invalid_api_key"));
    if (api == Api::Listen)
      return responder(401, R"({"category":"INVALID_AUTH","message":"Invalid credentials.","details":"Invalid credentials.","request_id":"r"})");
    return responder(401, CorpoDeErroDa(api, "Invalid API key: " + autorizacao));
  }
  std::vector<std::string> problemas;
  {
    std::lock_guard trava(mu_);
    // Copied under the lock because other requests may reallocate pedidos_ through push_back.
    problemas = pedidos_[indice].problemas;
  }
  if (!problemas.empty()) {
    // All problems are joined into one message, for example "language deve ser pt; o arquivo veio
    // vazio; ".
    std::string tudo;
    for (const auto& problema : problemas) tudo += problema + "; ";
    return responder(400, api == Api::OpenAI ? CorpoDeErro(tudo, "invalid_request_error") : CorpoDeErroDa(api, tudo));
  }
  if (!acao) return false;
  switch (acao->tipo) {
    case AcaoFalha::Tipo::Status:
      // The header is sent only when the action gave a non-negative retryAfter.
      if (acao->retryAfter >= 0) res.set_header("Retry-After", std::to_string(acao->retryAfter));
      return responder(acao->status, api == Api::OpenAI ? CorpoDeErro("Falha programada.", "server_error")
                                                        : CorpoDeErroDa(api, "Falha programada."));
    case AcaoFalha::Tipo::Cota:
      return responder(429, CorpoDeErro("You exceeded your current quota, please check your plan and billing details.",
                                        "insufficient_quota", "", "insufficient_quota"));
    case AcaoFalha::Tipo::Detalhe:
      return responder(404, R"({"detail":"Model 'Systran/faster-whisper-medium' is not installed locally. You can download the model using `POST /v1/models`"})");
    case AcaoFalha::Tipo::Erro200:
      return responder(200, R"({"error":"CUDA out of memory. Tried to allocate 20.00 MiB"})");
    case AcaoFalha::Tipo::NaoJson:
      return responder(200, "<html><body>502 Bad Gateway</body></html>", "text/html");
    case AcaoFalha::Tipo::Lento: {
      std::unique_lock trava(mu_);
      // Waits up to demora, but wakes early when the destructor sets parando_, so shutdown is not
      // held up. The caller then sends the normal reply.
      parar_.wait_for(trava, acao->demora, [this] { return parando_; });
      return false;
    }
    case AcaoFalha::Tipo::Cortado:
      // Returning false hands the cut to the caller, which holds the body.
      return false;
  }
  return false;
}

namespace {

// Anuncia o corpo inteiro e fecha a conexão na metade dele.
void Cortar(httplib::Response& res, std::string corpo) {
  // Announces the full length but writes only the first half, then returns false at the next
  // offset, which drops the connection. For a 100-byte body, the client gets 50 of 100 bytes.
  res.set_content_provider(corpo.size(), "application/json",
                           [corpo](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             if (offset > 0) return false;
                             sink.write(corpo.data(), corpo.size() / 2);
                             return true;
                           });
}

// Records the size and SHA-256 of a raw body, the same fields ConferirFormulario fills for a file
// part.
void Sha(PedidoRecebido& p, const std::string& corpo) {
  p.bytesArquivo = static_cast<std::int64_t>(corpo.size());
  Sha256 sha;
  sha.Acrescentar(corpo.data(), corpo.size());
  p.sha256Arquivo = sha.Hex();
}

}  // namespace

// /listen takes its options as query parameters and the audio as the raw body.
void MotorSubstituto::atenderListen(const httplib::Request& req, httplib::Response& res) {
  PedidoRecebido p;
  static const std::set<std::string> kConhecidos{"model",      "language", "punctuate", "smart_format", "utterances",
                                                 "diarize",    "keyterm",  "mip_opt_out"};
  for (const auto& [nome, valor] : req.params) {
    if (!kConhecidos.contains(nome)) p.problemas.push_back("parâmetro desconhecido: " + nome);
    p.campos.emplace(nome, valor);
  }
  auto unico = [&](const std::string& nome, const std::string& valor) {
    auto [de, ate] = p.campos.equal_range(nome);
    if (std::distance(de, ate) != 1 || de->second != valor) p.problemas.push_back(nome + " deve ser " + valor);
  };
  unico("model", config_.modelo);
  unico("language", "pt-BR");
  // Each of these flags must appear once with the value "true".
  for (const char* sim : {"punctuate", "smart_format", "utterances", "mip_opt_out"}) unico(sim, "true");
  const auto diarize = req.get_param_value("diarize");
  // get_param_value gives an empty string when diarize is missing, and that is reported as well.
  if (diarize != "true" && diarize != "false") p.problemas.push_back("diarize deve ser true ou false");
  const auto termos = p.campos.count("keyterm");
  // keyterm is accepted only when the configured model has this prefix. More than 100 values is
  // reported separately.
  if (termos > 0 && !config_.modelo.starts_with("nova-3")) p.problemas.push_back("keyterm só vale com Nova-3");
  if (termos > 100) p.problemas.push_back("keyterm passa de 100 termos");
  p.tipoArquivo = req.get_header_value("Content-Type");
  if (!p.tipoArquivo.starts_with("audio/")) p.problemas.push_back("o corpo deve ser áudio, não " + p.tipoArquivo);
  if (req.body.empty()) p.problemas.push_back("o áudio veio vazio");
  // The body is hashed even when problems were found, so the log shows what was sent.
  Sha(p, req.body);
  std::size_t indice = 0;
  std::optional<AcaoFalha> acao;
  if (comecar(req, res, std::move(p), "Token " + config_.chave, indice, acao)) return;
  auto corpo = RespostaListen(diarize == "true");
  // Reached with no action, after a Lento wait, or with Cortado, which halves the body.
  if (acao && acao->tipo == AcaoFalha::Tipo::Cortado) Cortar(res, corpo); else res.set_content(corpo, "application/json");
  registrar(indice, 200);
}

// Three-step flow. Upload returns an upload_url, and create registers a transcript as queued. GET
// on the id returns processing until config_.consultas polls have been counted, then the completed
// transcript. DELETE marks a finished transcript as deleted.
void MotorSubstituto::atenderTranscricao(const httplib::Request& req, httplib::Response& res) {
  PedidoRecebido p;
  const bool envio = req.path == "/v2/upload", criar = req.path == "/v2/transcript";
  // A capture exists only for the id pattern, so the upload and create paths get an empty id.
  std::string id = req.matches.size() > 1 ? std::string(req.matches[1]) : "";
  bool falantes = false;
  // Upload and create must be POST. The id route must use GET or DELETE.
  if ((envio || criar) != (req.method == "POST")) p.problemas.push_back("método " + req.method + " em " + req.path);
  if (envio) {
    if (req.body.empty()) p.problemas.push_back("o áudio veio vazio");
    Sha(p, req.body);
  } else if (criar) {
    // O JSON da criação, membro a membro (listas com um valor por item).
    std::string audio, idioma;
    std::vector<std::string> modelos, termos;
    bool rotulos = false;
    std::optional<std::int64_t> esperados;
    std::set<std::string> membros;
    // Every member name is collected. Known ones go to typed targets, and the rest are ignored
    // here but reported below.
    auto lido = json::LerJson(req.body, json::Destino::Objeto([&](std::string_view n) {
      membros.insert(std::string(n));
      if (n == "audio_url") return json::Destino::Texto(audio);
      if (n == "language_code") return json::Destino::Texto(idioma);
      if (n == "speech_models") return json::Destino::ListaTexto(modelos);
      if (n == "keyterms_prompt") return json::Destino::ListaTexto(termos);
      if (n == "speaker_labels") return json::Destino::Booleano(rotulos);
      if (n == "speakers_expected") return json::Destino::Inteiro(esperados);
      return json::Destino::Ignorar();
    }));
    if (!lido) p.problemas.push_back("o corpo não é o JSON da transcrição");
    for (const auto& m : membros) {
      static const std::set<std::string> kConhecidos{"audio_url",      "language_code",     "speech_models",
                                                     "keyterms_prompt", "speaker_labels",   "speakers_expected",
                                                     "punctuate",      "format_text"};
      if (!kConhecidos.contains(m)) p.problemas.push_back("membro desconhecido ou obsoleto: " + m);
    }
    // audio_url must start with the prefix that this server's upload reply hands out.
    if (!audio.starts_with("https://cdn.exemplo/upload/")) p.problemas.push_back("audio_url não veio do envio");
    if (idioma != "pt") p.problemas.push_back("language_code deve ser pt");
    if (modelos.empty()) p.problemas.push_back("speech_models é obrigatório");
    // speakers_expected is allowed only when speaker_labels is true.
    if (esperados && !rotulos) p.problemas.push_back("speakers_expected sem speaker_labels");
    if (termos.size() > 1000) p.problemas.push_back("keyterms_prompt passa de 1000 termos");
    // The values read are stored even when missing or empty, so the log shows what arrived.
    p.campos.emplace("audio_url", audio);
    p.campos.emplace("language_code", idioma);
    p.campos.emplace("speaker_labels", rotulos ? "true" : "false");
    if (esperados) p.campos.emplace("speakers_expected", std::to_string(*esperados));
    for (const auto& m : modelos) p.campos.emplace("speech_models", m);
    for (const auto& t : termos) p.campos.emplace("keyterms_prompt", t);
    falantes = rotulos;
  }
  std::size_t indice = 0;
  std::optional<AcaoFalha> acao;
  // /v2 expects the key with no prefix.
  if (comecar(req, res, std::move(p), config_.chave, indice, acao)) return;
  auto responder = [&](int status, const std::string& corpo) {
    res.status = status;
    // Only 200 replies are cut. Error bodies are always sent whole.
    if (status == 200 && acao && acao->tipo == AcaoFalha::Tipo::Cortado) Cortar(res, corpo);
    else res.set_content(corpo, "application/json");
    registrar(indice, status);
  };
  auto estado = [](const std::string& i, const char* status) {
    return std::string(R"({"id":")") + i + R"(","status":")" + status + R"(","error":null})";
  };
  // A resposta é decidida sob a trava e enviada fora dela (o registro a toma de novo).
  auto [status, corpo] = [&]() -> std::pair<int, std::string> {
    std::lock_guard trava(mu_);
    // Upload and create share proximoId_, so their numbers interleave: upload 0, then transcript
    // t1.
    if (envio) return {200, R"({"upload_url":"https://cdn.exemplo/upload/)" + std::to_string(proximoId_++) + "\"}"};
    if (criar) {
      id = "t" + std::to_string(proximoId_++);
      transcricoes_[id] = Transcricao{falantes, 0, false};
      return {200, estado(id, "queued")};
    }
    auto it = transcricoes_.find(id);
    if (it == transcricoes_.end()) return {404, CorpoDeErroDa(Api::V2, "Transcript not found")};
    auto& t = it->second;
    // With consultas = 2, the first two GETs return processing and the third returns completed. A
    // DELETE before then is refused with 400 and is not counted as a poll.
    const bool pronta = t.consultas >= config_.consultas;
    if (req.method == "DELETE") {
      if (!pronta) return {400, CorpoDeErroDa(Api::V2, "Transcript is still being processed and cannot be deleted.")};
      t.apagada = true;
      return {200, R"({"id":")" + id + R"(","status":"completed","text":"Deleted by user.","audio_url":"http://deleted_by_user"})"};
    }
    // After deletion, GET still answers 200 with status completed and the deletion text.
    if (t.apagada) return {200, R"({"id":")" + id + R"(","status":"completed","text":"Deleted by user."})"};
    if (!pronta) {
      ++t.consultas;
      return {200, estado(id, "processing")};
    }
    return {200, TranscricaoPronta(id, t.falantes)};
  }();
  responder(status, corpo);
}

void MotorSubstituto::atender(const httplib::Request& req, httplib::Response& res) {
  PedidoRecebido p;
  // The form is checked before comecar, so its problems are part of the log entry and can trigger
  // the 400.
  ConferirFormulario(req, config_.modelo, p);
  std::size_t indice = 0;
  std::optional<AcaoFalha> acao;
  if (comecar(req, res, std::move(p), "Bearer " + config_.chave, indice, acao)) return;
  // For text-only models, any response_format other than "json", including a missing one, is
  // refused. This runs after comecar, so key and form problems take precedence.
  if (ModeloSoTexto(config_.modelo) && req.get_file_value("response_format").content != "json") {
    res.status = 400;
    res.set_content(CorpoDeErro("Unsupported value: 'response_format' does not support 'verbose_json' with this model. "
                                "Supported values are: 'json' and 'text'.",
                                "invalid_request_error", "response_format", "unsupported_value"),
                    "application/json");
    // registrar returns void, so returning its call just ends the handler.
    return registrar(indice, 400);
  }
  // Diarize models get the diarized body, text-only models a short json text, and the others the
  // configured forma.
  std::string corpo = ModeloDiarize(config_.modelo) ? RespostaDiarizada()
                      : ModeloSoTexto(config_.modelo) ? R"({"text":"Bom dia a todos."})"
                                                      : RespostaDeExemplo(config_.forma);
  if (acao && acao->tipo == AcaoFalha::Tipo::Cortado) Cortar(res, corpo);
  else res.set_content(corpo, "application/json");
  registrar(indice, 200);
}

}  // namespace verbeta::teste
