// Estado dos envios e trabalhos do serviço de referência, guardado na pasta e recuperado ao abrir.
#include "servico-referencia/armazem.h"

#include <algorithm>
#include <fstream>

#include "nucleo/api/trabalho.h"
#include "nucleo/base/id.h"
#include "nucleo/json/escritor.h"

namespace verbeta::referencia {

namespace {

// Limit for a chunked upload's declared size: 300 MiB, or 314572800 bytes. CriarEnvio refuses
// anything above it or below 1 byte.
constexpr std::int64_t kMaiorEnvio = 300 * 1024 * 1024;
// How long after a job's creation a query may wait for the engine to catch up with the query
// count.
constexpr auto kEsperaMotor = std::chrono::seconds(2);

// `oque` is the noun that starts the message, as in "Envio não encontrado."
Recusa NaoEncontrado(const char* oque) { return Recusa{404, "nao_encontrado", std::string(oque) + " não encontrado."}; }
Recusa NaoGuardou() { return Recusa{500, "armazenamento", "Não foi possível guardar o registro do serviço."}; }

// A fase e o progresso que a contagem de consultas permite mostrar nesta consulta.
EstadoMotor PelaContagem(int consulta, int fila, int passos) {
  // Example with fila 2 and passos 3: queries 1 and 2 are NaFila, queries 3, 4 and 5 are
  // Processando with 0.25, 0.5 and 0.75, and query 6 onward is Pronto. The divisor passos + 1
  // keeps the progress below 1 while processing.
  if (consulta <= fila) return {Fase::NaFila, 0, std::nullopt};
  if (consulta <= fila + passos)
    return {Fase::Processando, static_cast<double>(consulta - fila) / static_cast<double>(passos + 1), std::nullopt};
  return {Fase::Pronto, 1, std::nullopt};
}

// Quanto um estado avançou: na fila, processando (com o progresso, sem chegar ao fim) ou final.
double Avanco(const EstadoMotor& e) {
  switch (e.fase) {
    case Fase::NaFila: return 0;
    // Processando maps into [1, 1.999], so even a progress of 1 stays below the final states. This
    // lets Consultar compare a counted state with an engine state on one scale.
    case Fase::Processando: return 1 + std::min(e.progresso, 0.999);
    case Fase::Pronto:
    // Pronto and Erro count as equally advanced, so a counted Pronto never hides an engine error.
    case Fase::Erro: return 2;
  }
  return 0;
}

const char* NomeFase(Fase f) {
  switch (f) {
    case Fase::NaFila: return "na_fila";
    case Fase::Processando: return "processando";
    case Fase::Pronto: return "pronto";
    case Fase::Erro: return "erro";
  }
  // Fallback for a value outside the enum, which the switch does not cover.
  return "erro";
}

// Gives nullopt when the file cannot be opened or the read fails. An empty file gives an empty
// string.
std::optional<std::string> LerTudo(const std::filesystem::path& caminho) {
  std::ifstream arquivo(caminho, std::ios::binary);
  if (!arquivo) return std::nullopt;
  std::string texto((std::istreambuf_iterator<char>(arquivo)), std::istreambuf_iterator<char>());
  if (arquivo.bad()) return std::nullopt;
  return texto;
}

}  // namespace

Armazem::Armazem(std::filesystem::path pasta, int fila, int passos, Executor& executor)
    : pasta_(std::move(pasta)), fila_(fila), passos_(passos), executor_(executor) {
  // create_directories without an error_code throws on failure, as the header says. Recovery only
  // runs once all four folders exist.
  std::filesystem::create_directories(pasta_ / "envios");
  std::filesystem::create_directories(pasta_ / "trabalhos");
  std::filesystem::create_directories(pasta_ / "recebidos");
  std::filesystem::create_directories(pasta_ / "registros");
  recuperar();
}

std::filesystem::path Armazem::registroEnvio(const std::string& id) const {
  return pasta_ / "registros" / ("envio-" + id + ".json");
}

std::filesystem::path Armazem::registroTrabalho(const std::string& id) const {
  return pasta_ / "registros" / ("trabalho-" + id + ".json");
}

void Armazem::recuperar() {
  std::error_code ec;
  // Um formulário que chegava quando o serviço parou não virou trabalho: o cliente o manda de novo.
  for (const auto& e : std::filesystem::directory_iterator(pasta_ / "recebidos", ec)) std::filesystem::remove(e.path(), ec);

  std::vector<TrabalhoGuardado> trabalhos;
  for (const auto& e : std::filesystem::directory_iterator(pasta_ / "registros", ec)) {
    const std::string nome = e.path().filename().string();
    if (!nome.ends_with(".json")) continue;
    if (nome.starts_with("envio-")) {
      auto g = LerEnvio(e.path());
      // Records that cannot be read, or that have no id, are skipped without being deleted.
      if (!g || g->id.empty()) continue;
      Envio_ envio;
      envio.aberto = EnvioAberto{g->id, g->offset, g->bytes, pasta_ / "envios" / g->id};
      envio.opcoes = g->opcoes;
      envio.trabalho = g->trabalho;
      // A concluded upload's file was moved into "trabalhos" by novoTrabalhoLocked, so only open
      // uploads have a file to measure.
      if (envio.trabalho.empty()) {
        // Só vale o que chegou ao arquivo: o offset nunca passa do tamanho dele.
        auto tamanho = std::filesystem::file_size(envio.aberto.arquivo, ec);
        // An open upload whose data file is gone is not restored.
        if (ec) continue;
        // The offset becomes min(file size, recorded offset). Example: recorded 1000 with an
        // 800-byte file gives 800, and the client resumes from 800.
        envio.aberto.offset = std::clamp<std::int64_t>(static_cast<std::int64_t>(tamanho), 0, envio.aberto.offset);
      }
      envios_.emplace(g->id, std::move(envio));
    } else if (nome.starts_with("trabalho-")) {
      auto g = LerTrabalho(e.path());
      // A job record counts only while its audio file is still in "trabalhos".
      if (g && !g->id.empty() && std::filesystem::exists(pasta_ / "trabalhos" / g->id, ec)) trabalhos.push_back(*g);
    }
  }
  // The jobs are sorted by their stored creation order, so the executor gets them in the order
  // they were first created.
  std::sort(trabalhos.begin(), trabalhos.end(), [](const auto& a, const auto& b) { return a.ordem < b.ordem; });
  const auto agora = std::chrono::steady_clock::now();
  for (auto& g : trabalhos) {
    // Keeps new jobs numbered after every recovered one.
    proximaOrdem_ = std::max(proximaOrdem_, g.ordem + 1);
    if (!g.chave.empty()) chaves_[g.chave] = g.id;
    // With fila 2 and passos 3, `consultas` starts at 5, so the first query after the restart is
    // number 6, already Pronto by the count. The engine state is what shows from then on.
    Trabalho_ t{g, pasta_ / "trabalhos" / g.id, fila_ + passos_, agora};  // a contagem já não atrasa nada
    executor_.Enfileirar(TrabalhoMotor{g.id, t.arquivo, g.bytes, g.opcoes, g.falhar});
    trabalhos_.emplace(g.id, std::move(t));
  }
}

std::filesystem::path Armazem::NovoRecebido() { return pasta_ / "recebidos" / NovoID(); }

Resposta<EnvioAberto> Armazem::CriarEnvio(std::int64_t bytes, const Opcoes& opcoes) {
  // A non-positive size is refused with the same 413 as an oversized one.
  if (bytes <= 0 || bytes > kMaiorEnvio)
    return std::unexpected(Recusa{413, "arquivo_grande_demais", "O envio deve ter de 1 byte a 300 MiB."});
  Envio_ e;
  e.aberto.id = NovoID();
  e.aberto.bytes = bytes;
  e.aberto.arquivo = pasta_ / "envios" / e.aberto.id;
  e.opcoes = opcoes;
  // Creates the empty data file that parts are appended to. The offset starts at 0.
  std::ofstream criar(e.aberto.arquivo, std::ios::binary);
  if (!criar) return std::unexpected(Recusa{500, "armazenamento", "Não foi possível guardar o envio."});
  criar.close();
  // The record is written before the upload becomes visible in memory. If it cannot be saved, the
  // empty file is removed and nothing is kept.
  if (!Gravar(registroEnvio(e.aberto.id), EnvioGuardado{e.aberto.id, bytes, 0, opcoes, ""})) {
    std::error_code ec;
    std::filesystem::remove(e.aberto.arquivo, ec);
    return std::unexpected(NaoGuardou());
  }
  std::lock_guard trava(mu_);
  auto [it, _] = envios_.emplace(e.aberto.id, std::move(e));
  return it->second.aberto;
}

Resposta<EnvioAberto> Armazem::Envio(const std::string& id) {
  std::lock_guard trava(mu_);
  auto it = envios_.find(id);
  if (it == envios_.end()) return std::unexpected(NaoEncontrado("Envio"));
  return it->second.aberto;
}

Resposta<EnvioAberto> Armazem::ReservarParte(const std::string& id, std::int64_t offset, std::int64_t tamanho) {
  std::lock_guard trava(mu_);
  auto it = envios_.find(id);
  if (it == envios_.end()) return std::unexpected(NaoEncontrado("Envio"));
  Envio_& e = it->second;
  // Only one part is written to an upload at a time. The flag stays set until LiberarParte.
  if (e.ocupado) return std::unexpected(Recusa{409, "envio_ocupado", "Outra parte deste envio está chegando."});
  if (!e.trabalho.empty()) return std::unexpected(Recusa{409, "envio_concluido", "O envio já foi concluído."});
  // A part must start exactly at the confirmed offset, so a retry after a lost reply gets 409 and
  // learns the real offset.
  if (offset != e.aberto.offset)
    return std::unexpected(Recusa{409, "offset_divergente", "A parte não começa no offset confirmado."});
  // Example: bytes 1000, offset 600, tamanho 500 gives 1100 > 1000, so the part is refused.
  if (tamanho < 0 || offset + tamanho > e.aberto.bytes)
    return std::unexpected(Recusa{413, "parte_grande_demais", "A parte passa do tamanho do envio."});
  e.ocupado = true;
  return e.aberto;
}

void Armazem::AvancarParte(const std::string& id, std::int64_t n) {
  std::lock_guard trava(mu_);
  // Changes only memory. The offset reaches disk in LiberarParte.
  if (auto it = envios_.find(id); it != envios_.end()) it->second.aberto.offset += n;
}

void Armazem::LiberarParte(const std::string& id) {
  std::lock_guard trava(mu_);
  auto it = envios_.find(id);
  if (it == envios_.end()) return;
  Envio_& e = it->second;
  e.ocupado = false;
  // Sem o registro, um reinício volta ao offset anterior, que o cliente descobre e de onde continua.
  (void)Gravar(registroEnvio(id), EnvioGuardado{id, e.aberto.bytes, e.aberto.offset, e.opcoes, e.trabalho});
}

Resposta<TrabalhoMotor> Armazem::novoTrabalhoLocked(const std::filesystem::path& origem, std::int64_t bytes,
                                                    const Opcoes& opcoes, const std::string& chave, bool falhar) {
  // The job takes the current order number. The number advances only once the file move and the
  // record have both succeeded.
  TrabalhoGuardado g{NovoID(), bytes, opcoes, chave, falhar, proximaOrdem_};
  const auto arquivo = pasta_ / "trabalhos" / g.id;
  std::error_code ec;
  std::filesystem::rename(origem, arquivo, ec);
  // On failure the file is moved back to `origem`, so the caller still has the bytes.
  if (ec || !Gravar(registroTrabalho(g.id), g)) {
    std::filesystem::rename(arquivo, origem, ec);
    return std::unexpected(NaoGuardou());
  }
  ++proximaOrdem_;
  if (!chave.empty()) chaves_[chave] = g.id;
  // A new job starts with zero queries, so the count starts from the beginning of the queue.
  trabalhos_.emplace(g.id, Trabalho_{g, arquivo, 0, std::chrono::steady_clock::now()});
  return TrabalhoMotor{g.id, arquivo, bytes, opcoes, falhar};
}

Resposta<std::string> Armazem::Concluir(const std::string& id, bool falhar) {
  Resposta<TrabalhoMotor> novo;
  {
    std::lock_guard trava(mu_);
    auto it = envios_.find(id);
    if (it == envios_.end()) return std::unexpected(NaoEncontrado("Envio"));
    Envio_& e = it->second;
    // A second conclusion returns the job already created, without a new one.
    if (!e.trabalho.empty()) return e.trabalho;
    // Refused while a part is still being written or bytes are missing.
    if (e.ocupado || e.aberto.offset < e.aberto.bytes)
      return std::unexpected(Recusa{409, "envio_incompleto", "O envio ainda não recebeu todos os bytes."});
    // Moves the upload's file into the job folder. On failure the upload stays as it was and may
    // be concluded again.
    novo = novoTrabalhoLocked(e.aberto.arquivo, e.aberto.bytes, e.opcoes, "", falhar);
    if (!novo) return std::unexpected(novo.error());
    e.trabalho = novo->id;
    (void)Gravar(registroEnvio(id), EnvioGuardado{id, e.aberto.bytes, e.aberto.offset, e.opcoes, e.trabalho});
  }
  // Handed to the executor after the lock is released, as novoTrabalhoLocked expects.
  executor_.Enfileirar(*novo);
  return novo->id;
}

std::optional<std::string> Armazem::TrabalhoDaChave(const std::string& chave) {
  std::lock_guard trava(mu_);
  auto it = chaves_.find(chave);
  if (it == chaves_.end()) return std::nullopt;
  return it->second;
}

Resposta<std::string> Armazem::CriarTrabalho(const std::filesystem::path& recebido, std::int64_t bytes,
                                             const Opcoes& opcoes, const std::string& chave, bool falhar) {
  Resposta<TrabalhoMotor> novo;
  {
    std::lock_guard trava(mu_);
    // An empty key is never deduplicated. Each request without a key creates its own job.
    if (!chave.empty()) {
      if (auto it = chaves_.find(chave); it != chaves_.end()) {
        std::error_code ec;
        // The repeated upload's received file is not needed, because the existing job already has
        // its audio.
        std::filesystem::remove(recebido, ec);
        return it->second;
      }
    }
    novo = novoTrabalhoLocked(recebido, bytes, opcoes, chave, falhar);
    if (!novo) return std::unexpected(novo.error());
  }
  executor_.Enfileirar(*novo);
  return novo->id;
}

Resposta<std::string> Armazem::Consultar(const std::string& id) {
  int consulta = 0;
  std::chrono::steady_clock::time_point criado;
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(id);
    if (it == trabalhos_.end()) return std::unexpected(NaoEncontrado("Trabalho"));
    // Each call counts as a query, including one that then fails while reading the result.
    consulta = ++it->second.consultas;
    criado = it->second.criado;
  }
  const EstadoMotor contagem = PelaContagem(consulta, fila_, passos_);
  auto motor = executor_.Esperar(
      id, [&](const EstadoMotor& e) { return Avanco(e) >= Avanco(contagem); }, criado + kEsperaMotor);
  // The executor no longer knows the job, for example after a concurrent Apagar.
  if (!motor) return std::unexpected(NaoEncontrado("Trabalho"));
  // The visible state is the less advanced of the two. Example: the count says Processando 0.5 and
  // the engine says Pronto, so Processando 0.5 is shown.
  const EstadoMotor& visivel = Avanco(contagem) < Avanco(*motor) ? contagem : *motor;

  if (visivel.fase == Fase::Pronto) {
    // Pronto returns the result file as the body, with no status wrapper.
    auto corpo = LerTudo(executor_.ArquivoResultado(id));
    if (!corpo) return std::unexpected(Recusa{500, "armazenamento", "Não foi possível ler o resultado do trabalho."});
    return std::move(*corpo);
  }
  Trabalho status;
  status.ID = id;
  status.Estado = NomeFase(visivel.fase);
  // A queued job always reports 0, whatever progress the state carries.
  status.Progresso = visivel.fase == Fase::NaFila ? 0 : visivel.progresso;
  status.Erro = visivel.erro;
  json::EscritorJson j;
  Escrever(j, status);
  // "{}" when the writer fails.
  return j.Terminar().value_or("{}");
}

Resposta<void> Armazem::Apagar(const std::string& id) {
  std::filesystem::path arquivo;
  {
    std::lock_guard trava(mu_);
    auto it = trabalhos_.find(id);
    if (it == trabalhos_.end()) return std::unexpected(NaoEncontrado("Trabalho"));
    arquivo = it->second.arquivo;
    // Removed from the map first, so queries made from here on answer 404.
    trabalhos_.erase(it);
    // O envio que criou o trabalho já não tem o que concluir.
    std::erase_if(envios_, [&](const auto& e) {
      if (e.second.trabalho != id) return false;
      std::error_code ec;
      std::filesystem::remove(registroEnvio(e.first), ec);
      return true;
    });
  }
  // The executor and the files are handled outside the lock. File removal errors are ignored.
  executor_.Remover(id);
  std::error_code ec;
  std::filesystem::remove(arquivo, ec);
  std::filesystem::remove(registroTrabalho(id), ec);
  return {};
}

}  // namespace verbeta::referencia
