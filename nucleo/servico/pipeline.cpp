// O pipeline de um trabalho: ferramentas, inspeção, extração, envio, acompanhamento, documento e limpeza.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <chrono>

#include "nucleo/api/cliente.h"
#include "nucleo/api/erro_api.h"
#include "nucleo/base/id.h"
#include "nucleo/base/pastas.h"
#include "nucleo/documento/repositorio.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/midia_servico.h"
#include "nucleo/servico/servico.h"

namespace verbeta {

namespace fs = std::filesystem;

namespace {

// Shown as the job message while BaixarFerramentas reports progress; preparar scales that progress
// into the first tenth of the bar, so a download half done shows 0.05.
constexpr const char* kBaixando = "Baixando o preparador de áudio para o primeiro uso.";
// Returned by preparar when a retried job already has prepared audio but the original's SHA256 no
// longer matches the one recorded for it.
constexpr const char* kGravacaoMudou = "A gravação original mudou. Inicie outro trabalho com o arquivo atual.";
constexpr const char* kNaoSalvou = "Não foi possível salvar o documento. Confira a pasta e o espaço em disco.";
// Set as the job message when the remote delete fails; the job stays "pronto" and its Limpeza
// entry stays in the state file for a later attempt.
constexpr const char* kLimpezaAdiada = "Documento salvo. A limpeza do resultado no servidor será tentada novamente.";

// Builds the upload options from the job request plus the measured duration; a request without
// vocabulary sends an empty list.
Opcoes OpcoesDe(const RegistroTrabalho& t) {
  return Opcoes{t.Novo.SepararFalantes, t.Novo.NumeroFalantes, t.Novo.Vocabulario.value_or(std::vector<std::string>{}),
                t.Midia.DuracaoS};
}

// Uma pasta nova "audio-<números>" dentro da pasta de dados.
Resultado<fs::path> NovaPastaAudio(const fs::path& dados) {
  // The data folder must exist before a random-named folder can be created inside it; its error is
  // passed up unchanged.
  if (auto ok = CriarPastas(dados); !ok) return Falha(ok.error());
  // The callback returns 0 on success or the errno value, which is what CriarComNomeAleatorio
  // receives; mode 0700 gives access to the owner only.
  return CriarComNomeAleatorio(dados, "audio-", "", "mkdir",
                               [](const fs::path& p) { return ::mkdir(p.c_str(), 0700) == 0 ? 0 : errno; });
}

}  // namespace

// With an injected processador_ the whole pipeline is replaced. Otherwise it runs etapas on a copy
// of the record and, on failure, ends the job as "erro" or "cancelado". Either way it then drops
// the job's cancel entry and cancels the job context.
void Servico::processar(const RegistroTrabalho& copia, const Ctx& ctxTrabalho) {
  if (processador_) {
    processador_(*this, copia, ctxTrabalho);
  } else {
    Configuracoes cfg;
    std::string tokenDoTrabalho;
    {
      std::lock_guard trava(mu);
      // Config and token are copied under mu so the long steps run without the lock, and a later
      // Configurar does not change a job already running.
      cfg = config;
      // tokenParaLocked gives the session token only when the job's server is still the configured
      // one; a job created for an older server gets an empty token.
      tokenDoTrabalho = tokenParaLocked(copia.Servidor);
    }
    // etapas fills Preparado, Upload, Remoto and Midia as steps finish; working on a copy keeps
    // the shared list changed only through alterar, checkpoint and the locked writes.
    RegistroTrabalho t = copia;
    auto r = etapas(t, ctxTrabalho, cfg, tokenDoTrabalho);
    // Com a sessão fechada o trabalho fica no estado em que estava: a próxima abertura o marca como
    // interrompido pelo fechamento, e "Tentar novamente" o retoma.
    if (!r && !ctx->Cancelado()) {
      // A cancelled job context, as opposed to a closed session, marks a user cancel: an
      // extraction killed by Cancelar fails with some error, but the job ends as "cancelado" with
      // the fixed text instead.
      const bool cancelado = ctxTrabalho->Cancelado();
      const std::string mensagem = cancelado ? "Trabalho cancelado." : r.error().texto();
      alterar(t.ID, [&](RegistroTrabalho& x) {
        x.Estado = cancelado ? "cancelado" : "erro";
        x.Mensagem = mensagem;
        // A finished job must not keep showing a remaining-time estimate.
        x.EstimativaS.reset();
      }, true);
    }
  }
  {
    std::lock_guard trava(mu);
    // Runs after success, failure and cancel alike, so no cancel handle outlives its job.
    cancelamentos.erase(copia.ID);
  }
  // The job context is cancelled even after success, once the job is over.
  ctxTrabalho->Cancelar();
}

// Updates are dropped once the job context is cancelled or the record already says "cancelado", so
// a late progress callback cannot turn a cancelled job back into a running one. A missing estimate
// keeps the previous value.
void Servico::reportar(const std::string& id, const Ctx& job, const std::string& estado, const std::string& mensagem,
                       double fracao, std::optional<double> estimativa) {
  alterar(id, [&](RegistroTrabalho& x) {
    if (job->Cancelado() || x.Estado == "cancelado") return;
    x.Estado = estado;
    x.Progresso = fracao;
    x.Mensagem = mensagem;
    if (estimativa) x.EstimativaS = estimativa;
  }, false);
}

// Copies only the fields needed to resume (Upload, Preparado, Midia) into the shared record and
// writes the state file; state, progress and message there are left as they are. If the ID is
// gone, the file is still written with the list unchanged.
Resultado<void> Servico::checkpoint(const RegistroTrabalho& t) {
  std::lock_guard trava(mu);
  for (auto& x : trabalhos) {
    if (x.ID != t.ID) continue;
    x.Upload = t.Upload;
    x.Preparado = t.Preparado;
    x.Midia = t.Midia;
    break;
  }
  return persistirLocked();
}

// A record with Remoto already set skips preparation and upload and only polls the server; this is
// how a retry after a restart during tracking sends only queries.
Resultado<void> Servico::etapas(RegistroTrabalho& t, const Ctx& job, const Configuracoes& cfg, const std::string& tokenJob) {
  if (auto ok = job->Verificar(); !ok) return ok;
  if (t.Remoto.empty()) {
    reportar(t.ID, job, "preparando", "", 0);
    if (auto ok = preparar(t, job, cfg); !ok) return ok;
    if (auto ok = enviar(t, job, tokenJob); !ok) return ok;
  }

  Cliente cliente(t.Servidor, tokenJob);
  auto final = cliente.Acompanhar(job, [&](const Trabalho& status) {
    // The server's "pronto" is shown locally as "processando" because the local job becomes
    // "pronto" only when the document has been saved.
    reportar(t.ID, job, status.Estado == "pronto" ? "processando" : status.Estado, "", status.Progresso);
  }, t.Remoto);
  if (!final) return Falha(final.error());

  // A final status without a result is assembled from an empty ResultadoTranscricao;
  // MontarDocumento's Validacao decides whether that is accepted.
  auto montado = MontarDocumento(t.ID, t.Midia.Arquivo, t.Midia.SHA256, t.Midia.DuracaoS, t.Novo,
                                 final->Resultado.value_or(ResultadoTranscricao{}));
  if (!montado.Validacao) return montado.Validacao;
  // salvarResultado checks cancellation once more under the lock, so a cancel arriving after
  // polling still keeps the document from being written.
  if (auto ok = salvarResultado(t, montado.Doc, job); !ok) return ok;
  // A forma de onda fica pronta em segundo plano, antes de o documento ser aberto.
  picos_->Pedir(t.Midia.SHA256, t.Original);

  // The prepared audio is deleted only after the document is saved; on every earlier failure it
  // stays, so a retry reuses it instead of extracting again.
  if (!t.Preparado.empty()) {
    std::error_code ec;
    fs::path preparado(t.Preparado);
    // The error_code overloads mean a failed delete here does not fail the job.
    fs::remove(preparado, ec);
    fs::remove(preparado.parent_path(), ec);  // só sai quando ficou vazia
  }
  // A limpeza já está pendente desde a gravação do "pronto"; sai da lista quando o serviço confirma.
  if (cliente.Apagar(job, t.Remoto)) {
    concluirLimpeza(t);
  } else {
    alterar(t.ID, [](RegistroTrabalho& x) { x.Mensagem = kLimpezaAdiada; }, true);
  }
  return {};
}

// Outside development mode the tools are downloaded into the data folder and replace the
// configured ffmpeg and ffprobe; in development mode the configured paths are used as they are.
Resultado<void> Servico::preparar(RegistroTrabalho& t, const Ctx& job, const Configuracoes& cfg) {
  Ferramentas ferramentas{cfg.Ffmpeg, cfg.Ffprobe};
  if (!dev) {
    auto baixadas = BaixarFerramentas(job, dados, [&](double f) { reportar(t.ID, job, "preparando", kBaixando, 0.1 * f); });
    if (!baixadas) return Falha(baixadas.error());
    ferramentas = *baixadas;
  }
  MidiaServico midia{ferramentas.Ffmpeg, ferramentas.Ffprobe};
  auto inspecionada = midia.Inspecionar(job, t.Original);
  if (!inspecionada) return Falha(inspecionada.error());
  // Only a retry has Preparado set; matching the original's hash against the recorded one proves
  // the prepared audio still comes from the same recording.
  if (!t.Preparado.empty() && inspecionada->SHA256 != t.Midia.SHA256) return Falha(kGravacaoMudou);
  t.Midia = *inspecionada;
  // Prepared audio from an earlier attempt is reused; only Midia is refreshed from the new
  // inspection.
  if (!t.Preparado.empty()) return {};

  auto pasta = NovaPastaAudio(dados);
  if (!pasta) return Falha(pasta.error());
  auto saida = midia.Saida(job, *pasta / "audio");
  if (!saida) return Falha(saida.error());
  const auto inicio = std::chrono::steady_clock::now();
  auto extraido = midia.Extrair(job, t.Original, [&](double f) {
    std::optional<double> estimativa;
    // Remaining time is elapsed × (1 − f) / f: 10 s elapsed at f = 0.25 gives 10 × 0.75 / 0.25 =
    // 30 s. Below 1% no estimate is given, because dividing by a tiny fraction gives huge values.
    if (f > 0.01) {
      double decorrido = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
      estimativa = decorrido * (1 - f) / f;
    }
    reportar(t.ID, job, "preparando", "", f, estimativa);
  }, t.Midia.DuracaoS, *saida);
  if (!extraido) return extraido;
  // Preparado is recorded and persisted only after extraction succeeded, so an interrupted
  // extraction never leaves a path that a retry would trust.
  t.Preparado = saida->string();
  return checkpoint(t);
}

Resultado<void> Servico::enviar(RegistroTrabalho& t, const Ctx& job, const std::string& tokenJob) {
  reportar(t.ID, job, "enviando", "", 0);
  Cliente cliente(t.Servidor, tokenJob);
  const Opcoes opcoes = OpcoesDe(t);
  auto progresso = [&](double f) { reportar(t.ID, job, "enviando", "", f); };
  // Each confirmed part records the upload id, confirmed offset and total bytes and writes the
  // state file, so a later attempt continues from that offset instead of starting over.
  auto remoto = cliente.EnviarRetomavel(job, [&](const std::string& id, std::int64_t offset, std::int64_t bytes) {
    t.Upload = UploadPersistido{id, offset, bytes};
    return checkpoint(t);
  }, t.Preparado, opcoes, t.Upload, progresso);
  if (!remoto) {
    // Serviço sem envio retomável: manda o arquivo num pedido só, com o id do trabalho como chave.
    auto erroApi = ErroAPI::De(remoto.error());
    // The single-request fallback applies only to 404 or 405 and only if no resumable upload was
    // ever started; with Upload.ID set the error is returned so the confirmed progress is kept.
    // The job ID is passed as the request key.
    if (erroApi && (erroApi->Status == 404 || erroApi->Status == 405) && t.Upload.ID.empty())
      remoto = cliente.Enviar(job, progresso, t.Preparado, opcoes, t.ID);
  }
  if (!remoto) return Falha(remoto.error());
  t.Remoto = *remoto;
  // Remoto is persisted right away, so after a restart the job only polls and is never uploaded a
  // second time.
  alterar(t.ID, [&](RegistroTrabalho& x) {
    x.Remoto = t.Remoto;
    x.Midia = t.Midia;
  }, true);
  return {};
}

// Under one hold of mu: checks cancellation, saves the document into the job's own DocumentoPasta
// (not the current config), marks the job "pronto", queues the remote delete and writes the state
// file once.
Resultado<void> Servico::salvarResultado(const RegistroTrabalho& t, const Documento& documento, const Ctx& job) {
  Resultado<void> gravado;
  {
    std::lock_guard trava(mu);
    if (auto ok = job->Verificar(); !ok) return ok;
    // On a failed save it returns before any record changes, so the job is not marked ready.
    if (!Repositorio(t.DocumentoPasta).Salvar(t.Original, documento)) return Falha(kNaoSalvou);
    for (auto& x : trabalhos) {
      if (x.ID != t.ID) continue;
      x.Estado = "pronto";
      x.Progresso = 1;
      x.DocumentoID = documento.ID;
      x.EstimativaS.reset();
      break;
    }
    // Na mesma gravação que o "pronto": um fechamento antes da exclusão remota não esquece o resultado lá.
    limpezas.push_back(Limpeza{t.Servidor, t.Remoto});
    gravado = persistirLocked();
  }
  // emitir runs after the lock is released because it calls Estado, which takes mu itself.
  emitir();
  // A failed state write is returned only after the "pronto" has already been announced.
  return gravado;
}

// Removes the matching entry (same server and id) and rewrites the state file; a failed write is
// ignored, so the file may keep the entry until the next write.
void Servico::concluirLimpeza(const RegistroTrabalho& t) {
  std::lock_guard trava(mu);
  auto it = std::find(limpezas.begin(), limpezas.end(), Limpeza{t.Servidor, t.Remoto});
  if (it == limpezas.end()) return;  // a manutenção já a concluiu
  limpezas.erase(it);
  (void)persistirLocked();
}

}  // namespace verbeta
