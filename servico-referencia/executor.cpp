// Os fios do motor: preparo dos trabalhos, peças no motor com prazo, respostas guardadas e a junção final.
#include "servico-referencia/executor.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "servico-referencia/formato_audio.h"
#include "servico-referencia/guardados.h"
#include "servico-referencia/juntar_pecas.h"
#include "servico-referencia/plano_cortes.h"

namespace verbeta::referencia {

namespace {

// Error code used by ErroDoMotor when the engine's error carries no code of its own.
constexpr const char* kCodigoMotor = "falha_motor";

// Index k of a piece becomes a three-digit, 1-based name: piece 0 gives "resposta-001.json" and
// piece 11 gives "resposta-012.json". Whether this file exists is how preparar counts the pieces
// already answered after a restart.
std::string NomeResposta(std::size_t peca) {
  char nome[48];
  std::snprintf(nome, sizeof nome, "resposta-%03zu.json", peca + 1);
  return nome;
}

// Only the first 16 bytes are read. A shorter or unopenable file yields a shorter or empty view,
// because gcount counts only what was read. An unrecognised format leaves the extension empty, and
// preparar then refuses to cut.
FormatoAudio FormatoDoArquivo(const std::filesystem::path& audio) {
  char inicio[16] = {};
  std::ifstream arquivo(audio, std::ios::binary);
  arquivo.read(inicio, sizeof inicio);
  return FormatoDoAudio(std::string_view(inicio, static_cast<std::size_t>(arquivo.gcount())));
}

// Keeps the engine's own code when it has one; otherwise it uses kCodigoMotor.
ErroAPI ErroDoMotor(const Erro& erro) {
  return ErroAPI{erro.codigo().empty() ? kCodigoMotor : erro.codigo(), erro.texto(), 0};
}

// Uses the error_code overload, so a missing path or a failed removal is ignored instead of
// throwing.
void Apagar(const std::filesystem::path& caminho) {
  std::error_code ec;
  std::filesystem::remove_all(caminho, ec);
}

}  // namespace

// The folders are created before any thread starts; these overloads throw on failure. At least one
// thread runs laco, even when paralelo is zero or negative.
Executor::Executor(std::filesystem::path pasta, std::shared_ptr<Motor> motor, ConfigMotor config)
    : pasta_(std::move(pasta)), motor_(std::move(motor)), config_(std::move(config)) {
  std::filesystem::create_directories(pasta_ / "pecas");
  std::filesystem::create_directories(pasta_ / "resultados");
  const int fios = std::max(1, config_.paralelo);
  for (int i = 0; i < fios; ++i) fios_.emplace_back([this] { laco(); });
}

// Stops and joins the threads before the members they use are destroyed.
Executor::~Executor() { Parar(); }

// parando_ makes each laco loop exit. Cancelling the root cancels every job's child context, so
// calls blocked in the engine return. Joining waits for the work in progress; a second call finds
// no joinable thread.
void Executor::Parar() {
  {
    std::lock_guard trava(mu_);
    parando_ = true;
  }
  raiz_->Cancelar();
  mudou_.notify_all();
  for (auto& f : fios_) {
    if (f.joinable()) f.join();
  }
}

std::filesystem::path Executor::ArquivoResultado(const std::string& id) const {
  return pasta_ / "resultados" / (id + ".json");
}

std::filesystem::path Executor::arquivoErro(const std::string& id) const {
  return pasta_ / "resultados" / (id + "-erro.json");
}

// Removes everything kept on disk for the job: the pieces folder, the result and the error file.
void Executor::apagarArquivos(const std::string& id) const {
  Apagar(pastaPecas(id));
  Apagar(ArquivoResultado(id));
  Apagar(arquivoErro(id));
}

// The starting state comes from disk. An existing result makes the job ready with progress 1, a
// stored error makes it an error, and the falhar flag gives a fixed error. Only a non-final job is
// queued. An existing entry with the same id is replaced.
void Executor::Enfileirar(TrabalhoMotor t) {
  Trabalho_ novo;
  novo.ctx = Contexto::Filho(raiz_);
  std::error_code ec;
  if (std::filesystem::exists(ArquivoResultado(t.id), ec)) {
    novo.estado = EstadoMotor{Fase::Pronto, 1, std::nullopt};
  } else if (auto erro = LerErro(arquivoErro(t.id))) {
    novo.estado = EstadoMotor{Fase::Erro, 0, *erro};
  } else if (t.falhar) {
    novo.estado = EstadoMotor{Fase::Erro, 0, ErroAPI{"falha_transcricao", "O áudio não pôde ser transcrito.", 0}};
  }
  const std::string id = t.id;
  novo.t = std::move(t);
  {
    std::lock_guard trava(mu_);
    // Read before novo is moved into the map.
    const bool fila = !Final(novo.estado.fase);
    trabalhos_.insert_or_assign(id, std::move(novo));
    if (fila) fila_.push_back(id);
  }
  mudou_.notify_all();
}

// Returns a copy taken under the lock; nullopt means the id is unknown.
std::optional<EstadoMotor> Executor::Estado(const std::string& id) const {
  std::lock_guard trava(mu_);
  auto it = trabalhos_.find(id);
  if (it == trabalhos_.end()) return std::nullopt;
  return it->second.estado;
}

// Returns when basta accepts the state, when the job disappears, or when `ate` passes. The
// predicate is rechecked on every notify_all of mudou_. The result is the state at that moment, or
// nullopt if the job was removed.
std::optional<EstadoMotor> Executor::Esperar(const std::string& id, const std::function<bool(const EstadoMotor&)>& basta,
                                             Relogio::time_point ate) const {
  std::unique_lock trava(mu_);
  auto chegou = [&] {
    auto it = trabalhos_.find(id);
    return it == trabalhos_.end() || basta(it->second.estado);
  };
  mudou_.wait_until(trava, ate, chegou);
  auto it = trabalhos_.find(id);
  if (it == trabalhos_.end()) return std::nullopt;
  return it->second.estado;
}

// Cancelling the job's context ends its engine calls. Files are deleted outside the lock. A thread
// still working on the job finds no entry and deletes the pieces folder itself.
void Executor::Remover(const std::string& id) {
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(id);
    if (it != trabalhos_.end()) {
      it->second.ctx->Cancelar();
      trabalhos_.erase(it);
    }
  }
  mudou_.notify_all();
  apagarArquivos(id);
}

// Each thread holds mu_ except while it prepares or transcribes. A negative piece index means
// preparation.
void Executor::laco() {
  std::unique_lock trava(mu_);
  while (!parando_) {
    auto tarefa = proximaLocked();
    if (!tarefa) {
      mudou_.wait(trava);
      continue;
    }
    // Released so that Estado, Esperar and other threads are not blocked during long ffmpeg or
    // engine work.
    trava.unlock();
    if (tarefa->peca < 0) {
      preparar(*tarefa);
    } else {
      transcrever(*tarefa);
    }
    trava.lock();
  }
}

// Walks the queue in order, so earlier jobs are served first. Removed or final jobs are dropped.
// An unplanned job yields one preparation task, and the preparando flag keeps a second thread from
// taking it. A planned job yields its first Pendente piece, which is marked NoMotor. A job whose
// pieces are all taken stays queued until it is final.
std::optional<Executor::Tarefa> Executor::proximaLocked() {
  for (auto it = fila_.begin(); it != fila_.end();) {
    auto jt = trabalhos_.find(*it);
    if (jt == trabalhos_.end() || Final(jt->second.estado.fase)) {
      it = fila_.erase(it);
      continue;
    }
    Trabalho_& j = jt->second;
    if (!j.planejado) {
      if (!j.preparando) {
        j.preparando = true;
        j.estado.fase = Fase::Processando;
        mudou_.notify_all();
        return Tarefa{*it, -1, j.ctx};
      }
    } else {
      for (std::size_t k = 0; k < j.estados.size(); ++k) {
        if (j.estados[k] != EstadoPeca::Pendente) continue;
        j.estados[k] = EstadoPeca::NoMotor;
        return Tarefa{*it, static_cast<int>(k), j.ctx};
      }
    }
    ++it;
  }
  return std::nullopt;
}

// Example: engine 600 s and config 300 s give 300 s; engine 0 and config 300 s give 300 s; config
// 0 keeps the engine's value. A positive configured byte limit simply replaces the engine's.
LimitesMotor Executor::limitesPecas() const {
  auto l = motor_->Limites();
  if (config_.limiteBytes > 0) l.bytes = config_.limiteBytes;
  // O limite de duração do motor é dele; a opção só pode apertá-lo.
  if (config_.limiteS > 0) l.segundos = l.segundos > 0 ? std::min(l.segundos, config_.limiteS) : config_.limiteS;
  return l;
}

// The tool lookup is cached after its first success. A failure is not cached, so the next call
// retries. Concurrent callers wait on muFerramentas_ during the lookup.
Resultado<Ferramentas> Executor::ferramentas(const Ctx& ctx) {
  std::lock_guard trava(muFerramentas_);
  if (!ferramentas_) {
    auto achadas = FerramentasDoSistema(ctx);
    if (!achadas) return Falha(achadas.error());
    ferramentas_ = *achadas;
  }
  return *ferramentas_;
}

// The job is copied under the lock and its pieces are decided outside it. There are three cases:
// the whole audio as one piece, a plan saved by an earlier run, or a new cut whose plan is then
// saved.
void Executor::preparar(const Tarefa& tarefa) {
  TrabalhoMotor t;
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(tarefa.id);
    if (it == trabalhos_.end()) return;
    t = it->second.t;
  }
  const auto pasta = pastaPecas(t.id);
  const auto formato = FormatoDoArquivo(t.audio);
  const auto limites = limitesPecas();
  // Overlap is asked for only when the engine separates speakers.
  const double sobreposicao = motor_->SeparaFalantes(t.opcoes) ? config_.sobreposicaoS : 0;
  // A duração declarada pelo cliente basta; senão, a do contêiner, medida só quando é preciso.
  double duracao = std::isfinite(t.opcoes.DuracaoS) && t.opcoes.DuracaoS > 0 ? t.opcoes.DuracaoS : 0;
  auto medir = [&] {
    if (duracao > 0) return;
    if (auto f = ferramentas(tarefa.ctx)) duracao = MedirDuracao(tarefa.ctx, *f, t.audio).value_or(0);
  };
  // Duration is measured before the decision only if a time limit exists. A failed measurement
  // leaves it at 0.
  if (limites.segundos > 0) medir();
  const bool cortado = PrecisaCortar(duracao, t.bytes, limites.bytes, limites.segundos);
  Resultado<std::vector<PecaAudio>> pecas;
  if (!cortado) {
    // Uma peça só, o próprio áudio.
    medir();
    pecas = std::vector<PecaAudio>{PecaAudio{t.audio.filename().string(), 0, duracao, t.bytes}};
  } else if (auto plano = LerPlano(pasta / "plano.json")) {
    pecas = std::move(*plano);
  } else if (formato.extensao.empty()) {
    pecas = Falha("O formato do áudio não foi reconhecido; não é possível dividi-lo em partes.");
  } else {
    auto f = ferramentas(tarefa.ctx);
    pecas = f ? CortarAudio(tarefa.ctx, *f, t.audio, t.bytes, limites.bytes, formato.extensao, pasta, limites.segundos,
                            sobreposicao)
              : Resultado<std::vector<PecaAudio>>(Falha(f.error()));
    if (pecas) {
      if (auto g = Gravar(pasta / "plano.json", *pecas); !g) pecas = Falha(g.error());
    }
  }

  bool completo = false;
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(t.id);
    if (it == trabalhos_.end()) {
      Apagar(pasta);  // removido enquanto era preparado
      return;
    }
    Trabalho_& j = it->second;
    j.preparando = false;
    if (!pecas) {
      // Not marked as planned or as an error, so the job is taken again when the service next
      // starts.
      if (parando_ || tarefa.ctx->Cancelado()) return;  // volta à fila no próximo início
    } else {
      j.planejado = true;
      j.cortado = cortado;
      j.nomeArquivo = "audio" + formato.extensao;
      j.tipo = formato.tipo;
      j.pecas = std::move(*pecas);
      j.estados.assign(j.pecas.size(), EstadoPeca::Pendente);
      j.respondidas = 0;
      std::error_code ec;
      // A resumed job sends to the engine only the pieces without a stored answer.
      for (std::size_t k = 0; k < j.pecas.size(); ++k) {
        if (!std::filesystem::exists(pasta / NomeResposta(k), ec)) continue;
        j.estados[k] = EstadoPeca::Respondida;
        ++j.respondidas;
      }
      // Example: 3 answered of 12 pieces gives 0.25.
      j.estado.progresso = static_cast<double>(j.respondidas) / static_cast<double>(j.pecas.size());
      completo = j.respondidas == static_cast<int>(j.pecas.size());
      // With no states left, proximaLocked hands out no piece, and only this thread runs
      // finalizar.
      if (completo) j.estados.clear();  // nada mais a tomar; a junção é deste fio
    }
  }
  mudou_.notify_all();
  if (!pecas) return terminarComErro(t.id, ErroAPI{"falha_preparo", pecas.error().texto(), 0});
  if (completo) finalizar(t.id);
}

void Executor::transcrever(const Tarefa& tarefa) {
  const auto k = static_cast<std::size_t>(tarefa.peca);
  PedidoMotor pedido;
  bool cortado = false;
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(tarefa.id);
    if (it == trabalhos_.end()) return;
    const Trabalho_& j = it->second;
    const PecaAudio& p = j.pecas[k];
    cortado = j.cortado;
    // A cut piece is sent from the pieces folder under its own name. A single-piece job sends the
    // original audio under "audio" plus the extension.
    pedido = PedidoMotor{cortado ? pastaPecas(tarefa.id) / p.arquivo : j.t.audio,
                         cortado ? p.arquivo : j.nomeArquivo,
                         j.tipo,
                         p.duracaoS,
                         p.bytes,
                         j.t.opcoes};
  }
  // The deadline context is a child of the job's context, so it also ends when the job is
  // cancelled or removed.
  const int prazo = PrazoDaPeca(config_.prazoS, pedido.duracaoS);
  auto ctx = Contexto::ComPrazo(tarefa.ctx, std::chrono::seconds(prazo));
  auto resposta = motor_->Transcrever(pedido, ctx);
  const auto arquivo = pastaPecas(tarefa.id) / NomeResposta(k);
  std::optional<Erro> erro;
  if (!resposta) {
    erro = resposta.error();
    // O prazo da peça venceu (e não foi o trabalho que acabou): o erro diz qual prazo.
    if (!tarefa.ctx->Cancelado() && ctx->Cancelado())
      erro = Erro::Mensagem("O motor de transcrição não respondeu dentro do prazo de " + std::to_string(prazo) +
                            " s.");
  } else if (auto g = Gravar(arquivo, *resposta); !g) {
    erro = Erro::Mensagem("Não foi possível guardar a transcrição de uma parte do áudio.");
  }

  bool completo = false;
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(tarefa.id);
    if (it == trabalhos_.end()) {
      Apagar(pastaPecas(tarefa.id));  // removido enquanto a peça estava no motor
      return;
    }
    Trabalho_& j = it->second;
    // Another piece already ended the job, so this outcome is discarded.
    if (Final(j.estado.fase)) return;
    if (erro) {
      if (parando_) {
        j.estados[k] = EstadoPeca::Pendente;  // o serviço está parando: a peça vai de novo no próximo início
        return;
      }
    } else {
      j.estados[k] = EstadoPeca::Respondida;
      ++j.respondidas;
      j.estado.progresso = static_cast<double>(j.respondidas) / static_cast<double>(j.pecas.size());
      completo = j.respondidas == static_cast<int>(j.pecas.size());
    }
  }
  mudou_.notify_all();
  // Any other error ends the whole job.
  if (erro) return terminarComErro(tarefa.id, ErroDoMotor(*erro));
  if (cortado) {
    // A peça respondida não precisa mais do áudio; o plano e a resposta bastam para retomar.
    std::error_code ec;
    // Only cut pieces are deleted; the original audio is not removed here.
    std::filesystem::remove(pedido.audio, ec);
  }
  // Only the thread that answers the last piece joins the result.
  if (completo) finalizar(tarefa.id);
}

// Each answer is read in piece order. Its span starts at the piece's start and lasts its duration:
// a start of 1190.4 s and a duration of 600 s give 1190.4 to 1790.4. Any unreadable answer fails
// the job. The result is written before the state becomes ready, so Enfileirar finds it after a
// restart.
void Executor::finalizar(const std::string& id) {
  std::vector<PecaAudio> pecas;
  bool separar = false;
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(id);
    if (it == trabalhos_.end()) return;
    pecas = it->second.pecas;
    separar = motor_->SeparaFalantes(it->second.t.opcoes);
  }
  std::vector<RespostaPeca> respostas;
  respostas.reserve(pecas.size());
  for (std::size_t k = 0; k < pecas.size(); ++k) {
    auto r = LerResposta(pastaPecas(id) / NomeResposta(k));
    if (!r) return terminarComErro(id, ErroAPI{"falha_juncao", "Não foi possível juntar as partes da transcrição.", 0});
    respostas.push_back(RespostaPeca{pecas[k].inicioS, pecas[k].inicioS + pecas[k].duracaoS, std::move(*r)});
  }
  auto gravado = GravarPronto(ArquivoResultado(id), id, JuntarPecas(respostas, separar));
  if (!gravado) return terminarComErro(id, ErroAPI{"falha_juncao", "Não foi possível guardar o resultado da transcrição.", 0});
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(id);
    if (it == trabalhos_.end()) {
      Apagar(ArquivoResultado(id));
      return;
    }
    it->second.estado = EstadoMotor{Fase::Pronto, 1, std::nullopt};
  }
  mudou_.notify_all();
  // Removed only after the state is ready; from here on the result file alone represents the job.
  Apagar(pastaPecas(id));
}

// The error file is written first and then the state is set. A removed job gets its file deleted,
// and a job that is already final keeps its earlier outcome. The context is cancelled so the job's
// pieces still in the engine stop.
void Executor::terminarComErro(const std::string& id, const ErroAPI& erro) {
  auto gravado = GravarErro(arquivoErro(id), id, erro);
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(id);
    if (it == trabalhos_.end()) {
      Apagar(arquivoErro(id));
      return;
    }
    if (Final(it->second.estado.fase)) return;
    // Progress is kept as it was when the error happened.
    it->second.estado = EstadoMotor{Fase::Erro, it->second.estado.progresso, erro};
    it->second.ctx->Cancelar();  // as outras peças do trabalho no motor param
  }
  mudou_.notify_all();
  (void)gravado;  // sem o arquivo, o trabalho volta à fila num reinício; o estado em memória já vale
  Apagar(pastaPecas(id));
}

}  // namespace verbeta::referencia
