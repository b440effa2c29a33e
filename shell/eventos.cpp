// Filas por conexão dos eventos enviados às páginas.
#include "shell/eventos.h"

#include <vector>

namespace verbeta {

namespace {

// Eventos raros ("arquivos", "fechar-app"...) que uma página parada acumularia sem limite.
constexpr std::size_t kMaxPendentes = 256;

// Appends one event in server-sent events format, ending with the blank line that terminates it.
void Formatar(std::string& saida, std::string_view nome, std::string_view dados) {
  saida += "event: ";
  saida += nome;
  saida += '\n';
  // Cada linha do dado vai num "data:" próprio; o JSON compacto tem uma só.
  std::size_t inicio = 0;
  for (;;) {
    // For "x\ny" this writes "data: x\n" and then "data: y\n". A trailing '\n' produces a final
    // empty "data: " line.
    std::size_t fim = dados.find('\n', inicio);
    saida += "data: ";
    saida += dados.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio);
    saida += '\n';
    if (fim == std::string_view::npos) break;
    inicio = fim + 1;
  }
  saida += '\n';
}

}  // namespace

// A closed flow silently drops new events.
void FluxoEventos::colocar(const std::string& nome, const std::shared_ptr<const std::string>& dados) {
  {
    std::lock_guard trava(mu_);
    if (fechado_) return;
    bool substituido = false;
    // Only the first pending "estado" is replaced, keeping its position in the queue. A page that
    // is behind gets the newest state without a backlog of old ones.
    if (nome == "estado") {
      for (auto& p : fila_) {
        if (p.nome == "estado") {
          p.dados = dados;
          substituido = true;
          break;
        }
      }
    }
    if (!substituido) {
      // When full, the oldest pending event is discarded to make room.
      if (fila_.size() >= kMaxPendentes) fila_.pop_front();
      fila_.push_back({nome, dados});
    }
  }
  // Notifies after releasing the lock so the woken reader can take mu_ at once.
  cv_.notify_one();
}

void FluxoEventos::fechar() {
  {
    std::lock_guard trava(mu_);
    fechado_ = true;
  }
  cv_.notify_all();
}

std::optional<std::string> FluxoEventos::Proximos(std::chrono::milliseconds espera) {
  std::deque<Pendente> lote;
  {
    std::unique_lock trava(mu_);
    cv_.wait_for(trava, espera, [&] { return fechado_ || !fila_.empty(); });
    // Closing wins over pending events, which are not delivered.
    if (fechado_) return std::nullopt;
    // Swapping empties the queue under the lock, and formatting happens outside it.
    lote.swap(fila_);
  }
  std::string texto;
  for (const auto& p : lote) Formatar(texto, p.nome, *p.dados);
  return texto;
}

// One shared copy of the payload serves every connection. The destination list is copied so
// colocar never runs while the central lock is held.
void CentralEventos::Emitir(std::string_view nome, std::string dadosJson) {
  auto dados = std::make_shared<const std::string>(std::move(dadosJson));
  std::string evento(nome);
  std::vector<std::shared_ptr<FluxoEventos>> destinos;
  {
    std::lock_guard trava(mu_);
    destinos.assign(fluxos_.begin(), fluxos_.end());
  }
  for (const auto& f : destinos) f->colocar(evento, dados);
}

std::shared_ptr<FluxoEventos> CentralEventos::Conectar() {
  auto fluxo = std::make_shared<FluxoEventos>();
  std::shared_ptr<FluxoEventos> excedente;
  {
    std::lock_guard trava(mu_);
    // A connection after Fechar gets an already closed flow, so its first Proximos returns
    // nullopt.
    if (fechada_) {
      fluxo->fechar();
      return fluxo;
    }
    // With kMaxFluxos = 4, a fifth connection evicts the oldest. That flow is closed outside the
    // lock.
    if (fluxos_.size() >= kMaxFluxos) {
      excedente = std::move(fluxos_.front());
      fluxos_.pop_front();
    }
    fluxos_.push_back(fluxo);
  }
  if (excedente) excedente->fechar();
  return fluxo;
}

void CentralEventos::Desconectar(const std::shared_ptr<FluxoEventos>& fluxo) {
  std::lock_guard trava(mu_);
  std::erase(fluxos_, fluxo);
}

void CentralEventos::Fechar() {
  std::deque<std::shared_ptr<FluxoEventos>> fluxos;
  {
    std::lock_guard trava(mu_);
    fechada_ = true;
    fluxos.swap(fluxos_);
  }
  for (const auto& f : fluxos) f->fechar();
}

std::size_t CentralEventos::Conectados() const {
  std::lock_guard trava(mu_);
  return fluxos_.size();
}

}  // namespace verbeta
