// Abertura da sessão, estado, persistência e configurações.
#include "nucleo/servico/servico.h"

#include <cerrno>
#include <set>

#include "nucleo/base/arquivo.h"
#include "nucleo/base/id.h"
#include "nucleo/base/pastas.h"
#include "nucleo/documento/gravar_atomico.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/nomes_ferramentas.h"
#include "nucleo/servico/registros_json.h"
#include "nucleo/servico/servidor.h"
#include "nucleo/servico/sobras.h"

namespace verbeta {

namespace {

constexpr const char* kArquivoEstado = "estado.json";
constexpr const char* kFechadoDurante = "O aplicativo foi fechado durante este trabalho. Clique em Tentar novamente.";

}  // namespace

// The session's context is a child of the given one, so cancelling the parent also cancels the
// session and every job context below it.
Servico::Servico(const Parametros& p)
    : ctx(Contexto::Filho(p.pai)),
      dados(p.dados),
      dev(p.desenvolvimento),
      notificacao(p.notificacao),
      processador_(p.processador) {
  token = p.token;
  // Bare tool names are the defaults; carregarEstado replaces this whole config when a state file
  // exists.
  config = Configuracoes{p.pastaDocumentos, p.servidor, "ffmpeg", "ffprobe"};
  picos_ = std::make_unique<PicosGravacoes>(ctx, dados / "picos", [this](const Ctx& c) { return ffmpegDosPicos(c); });
}

Servico::~Servico() {
  ctx->Cancelar();
  // The context is cancelled before the threads are joined so their loops can see the cancel and
  // return.
  tarefas_.clear();  // junta os fios
}

// Steps run in order: validate the given server, load the saved state (which may bring another
// server), validate again, then outside development mode force the given server, mark interrupted
// jobs, remove leftovers and start the worker threads.
Resultado<std::shared_ptr<Servico>> Servico::NovaSessao(Parametros p) {
  if (auto ok = ValidarServidor(p.servidor, p.desenvolvimento); !ok) return Falha(ok.error());
  // Captured before anything is loaded and passed to RemoverSobras as the session's start time.
  const auto inicio = std::filesystem::file_time_type::clock::now();
  std::shared_ptr<Servico> s(new Servico(p));
  if (auto ok = s->carregarEstado(); !ok) return Falha(ok.error());
  if (auto ok = ValidarServidor(s->config.Servidor, s->dev); !ok) return Falha(ok.error());
  if (!s->dev) s->config.Servidor = p.servidor;
  s->recuperarInterrompidos();
  s->removerSobras(inicio);
  s->iniciarTarefas();
  return s;
}

Resultado<void> Servico::carregarEstado() {
  auto conteudo = LerArquivoPequeno(dados / kArquivoEstado);
  if (!conteudo) return Falha(conteudo.error());
  // No state file means a first run: the session starts with no jobs and the default config.
  if (!*conteudo) return {};
  auto lido = DecodificarPersistencia(**conteudo);
  // A damaged file stops the session with a fixed message instead of starting empty and
  // overwriting it.
  if (!lido) return Falha("O índice da fila está inválido. Preserve os arquivos e confira a pasta de dados.");
  config = std::move(lido->Config);
  trabalhos = std::move(lido->Trabalhos);
  limpezas = std::move(lido->Limpezas);
  return {};
}

void Servico::recuperarInterrompidos() {
  for (auto& t : trabalhos) {
    // Any state other than "pronto", "erro" or "cancelado" was running when the app closed; it
    // becomes an error that "Tentar novamente" can resume.
    if (t.Estado != "pronto" && t.Estado != "erro" && t.Estado != "cancelado") {
      t.Estado = "erro";
      t.Mensagem = kFechadoDurante;
    }
  }
}

void Servico::removerSobras(std::filesystem::file_time_type inicio) const {
  std::set<std::string> emUso;
  std::set<std::filesystem::path> pastas{config.PastaDocumentos};
  for (const auto& t : trabalhos) {
    // Each job's prepared audio folder name is kept out of the leftover removal, so the audio
    // stays available for retry.
    if (!t.Preparado.empty()) emUso.insert(std::filesystem::path(t.Preparado).parent_path().filename().string());
    if (!t.DocumentoPasta.empty()) pastas.insert(t.DocumentoPasta);
  }
  RemoverSobras(dados, {pastas.begin(), pastas.end()}, emUso, inicio);
}

void Servico::iniciarTarefas() {
  tarefas_.emplace_back([this] { trabalhador(); });
  tarefas_.emplace_back([this] { manter(); });
}

EstadoApp Servico::Estado() const {
  std::lock_guard trava(mu);
  EstadoApp estado;
  estado.Trabalhos.reserve(trabalhos.size());
  // Each record is sliced to TrabalhoLocal, leaving out the fields only needed to resume.
  for (const auto& t : trabalhos) estado.Trabalhos.push_back(static_cast<const TrabalhoLocal&>(t));
  estado.Configuracoes = config;
  estado.Desenvolvimento = dev;
  return estado;
}

void Servico::emitir() const {
  if (!notificacao) return;
  notificacao(Estado());
}

// Callers must hold mu; the whole job list, config and cleanups are written in one atomic file
// write.
Resultado<void> Servico::persistirLocked() {
  auto texto = CodificarPersistencia(trabalhos, config, limpezas);
  if (!texto) return Falha(texto.error());
  return GravarAtomico(dados / kArquivoEstado, *texto);
}

Resultado<void> Servico::Configurar(const Configuracoes& nova) {
  // Folder checks happen under execucao only; mu is taken afterwards, just for the config change.
  std::lock_guard travaExecucao(execucao);
  std::filesystem::path pasta(nova.PastaDocumentos);
  if (!pasta.is_absolute()) return Falha("Escolha uma pasta com caminho completo para os documentos.");
  if (!CriarPastas(pasta)) return Falha("Não foi possível usar essa pasta de documentos.");

  std::lock_guard trava(mu);
  // Outside development mode only the documents folder can change; server and tool paths stay as
  // they are.
  const Configuracoes& origem = dev ? nova : config;
  Configuracoes resultado{nova.PastaDocumentos, origem.Servidor, origem.Ffmpeg, origem.Ffprobe};
  if (auto ok = ValidarServidor(resultado.Servidor, dev); !ok) return ok;
  // A new server drops the token, so tokenParaLocked gives no token until another one is set.
  if (resultado.Servidor != config.Servidor) token.clear();
  config = std::move(resultado);
  return persistirLocked();
}

void Servico::Fechar() { ctx->Cancelar(); }

Resultado<std::filesystem::path> Servico::ffmpegDosPicos(const Ctx& c) {
  if (dev) {
    std::lock_guard trava(mu);
    return std::filesystem::path(config.Ffmpeg);
  }
  // An unpinned package uses the system tools; a pinned one needs the tools installed in the data
  // folder.
  if (!PacoteFixado().Fixado()) {
    auto sistema = FerramentasDoSistema(c);
    if (!sistema) return Falha(sistema.error());
    return sistema->Ffmpeg;
  }
  const auto pasta = dados / kPastaFerramentas;
  if (!ConferirInstalado(c, pasta)) {
    // A cancelled context reports its own error rather than the waveform message.
    if (auto ok = c->Verificar(); !ok) return Falha(ok.error());
    return Falha("A forma de onda aparece depois que o preparador de áudio for instalado pelo primeiro trabalho.");
  }
  return pasta / kNomesPlataforma.ffmpeg;
}

std::string Servico::tokenParaLocked(const std::string& servidor) const {
  // Jobs created for an older server get an empty token.
  return servidor == config.Servidor ? token : std::string();
}

std::string Servico::ID() { return NovoID(); }

}  // namespace verbeta
