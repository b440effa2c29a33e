// Árvore de cancelamento e o relógio que vence os prazos.
#include "nucleo/base/contexto.h"

#include <queue>
#include <thread>
#include <vector>

namespace verbeta {

// Um fio único vence os prazos de todos os contextos; guarda só referências fracas.
class RelogioPrazos {
 public:
  // A function-local static: the clock thread starts on the first ComPrazo, and the jthread asks
  // it to stop and joins it when the program exits.
  static RelogioPrazos& Instancia() {
    static RelogioPrazos relogio;
    return relogio;
  }

  // The weak_ptr lets a pending deadline not keep its context alive. The notify wakes the thread
  // in case this deadline is earlier than the one it is sleeping on.
  void Agendar(Contexto::Relogio::time_point quando, std::weak_ptr<Contexto> ctx) {
    {
      std::lock_guard trava(mu_);
      fila_.push(Item{quando, std::move(ctx)});
    }
    cv_.notify_one();
  }

 private:
  struct Item {
    Contexto::Relogio::time_point quando;
    std::weak_ptr<Contexto> ctx;
    // Combined with std::greater, this makes fila_ a min-heap whose top() is the earliest
    // deadline.
    bool operator>(const Item& outro) const { return quando > outro.quando; }
  };

  RelogioPrazos() : fio_([this](std::stop_token parar) { rodar(parar); }) {}

  void rodar(std::stop_token parar) {
    std::unique_lock trava(mu_);
    while (!parar.stop_requested()) {
      if (fila_.empty()) {
        // The stop_token overload lets the destructor's stop request wake a thread that is waiting
        // on an empty queue.
        cv_.wait(trava, parar, [&] { return !fila_.empty(); });
        continue;
      }
      auto quando = fila_.top().quando;
      if (Contexto::Relogio::now() < quando) {
        // Wakes at the deadline, on a stop request, or when an earlier item reaches the top; in
        // each case the loop checks again.
        cv_.wait_until(trava, parar, quando, [&] { return fila_.top().quando < quando; });
        continue;
      }
      // Deadlines whose context is already destroyed are dropped here without effect.
      auto ctx = fila_.top().ctx.lock();
      fila_.pop();
      if (ctx) {
        // The lock is released while cancelarCom runs, because the context's actions may call
        // ComPrazo and thus Agendar, which takes mu_.
        trava.unlock();
        ctx->cancelarCom(TipoErro::PrazoEsgotado);
        // Released before relocking, so that if this was the last reference the context is
        // destroyed outside mu_.
        ctx.reset();
        trava.lock();
      }
    }
  }

  std::mutex mu_;
  std::condition_variable_any cv_;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> fila_;
  std::jthread fio_;
};

// Whatever this subscription held is removed first. The source is left with id 0, so its
// destructor does nothing.
Contexto::Inscricao& Contexto::Inscricao::operator=(Inscricao&& outra) noexcept {
  if (this != &outra) {
    Cancelar();
    ctx_ = std::move(outra.ctx_);
    id_ = outra.id_;
    outra.id_ = 0;
  }
  return *this;
}

void Contexto::Inscricao::Cancelar() {
  // Id 0 marks an empty or already-removed subscription; real ids start at 1.
  if (id_ == 0) return;
  if (auto ctx = ctx_.lock()) {
    std::lock_guard trava(ctx->mu_);
    ctx->acoes_.erase(id_);
  }
  id_ = 0;
}

Ctx Contexto::Raiz() { return Ctx(new Contexto()); }

Ctx Contexto::Filho(const Ctx& pai) {
  Ctx filho(new Contexto());
  std::weak_ptr<Contexto> fraco = filho;
  // The child is held weakly, so the parent's action list does not keep it alive. The parent's
  // reason is copied, so a deadline on an ancestor reaches descendants as PrazoEsgotado rather
  // than Cancelado.
  filho->noPai_ = pai->AoCancelar([fraco, pai_ = std::weak_ptr<Contexto>(pai)] {
    auto f = fraco.lock();
    auto p = pai_.lock();
    if (!f) return;
    TipoErro motivo = TipoErro::Cancelado;
    if (p) {
      std::lock_guard trava(p->mu_);
      if (p->motivo_) motivo = *p->motivo_;
    }
    f->cancelarCom(motivo);
  });
  return filho;
}

Ctx Contexto::ComPrazo(const Ctx& pai, Relogio::duration duracao) {
  Ctx filho = Filho(pai);
  RelogioPrazos::Instancia().Agendar(Relogio::now() + duracao, filho);
  return filho;
}

Contexto::~Contexto() = default;

void Contexto::cancelarCom(TipoErro motivo) {
  // Actions are swapped out under the lock and run after it is released, so an action can remove a
  // subscription on this same context without deadlocking. Only the first call sets motivo_; later
  // calls return early.
  std::map<std::uint64_t, std::function<void()>> acoes;
  {
    std::lock_guard trava(mu_);
    if (motivo_) return;
    motivo_ = motivo;
    acoes.swap(acoes_);
  }
  cv_.notify_all();
  for (auto& [id, acao] : acoes) acao();
}

bool Contexto::Cancelado() const {
  std::lock_guard trava(mu_);
  return motivo_.has_value();
}

Resultado<void> Contexto::Verificar() const {
  std::lock_guard trava(mu_);
  if (!motivo_) return {};
  return Falha(*motivo_ == TipoErro::PrazoEsgotado ? Erro::PrazoEsgotado() : Erro::Cancelado());
}

bool Contexto::Esperar(Relogio::duration duracao) {
  std::unique_lock trava(mu_);
  // wait_for returns the predicate, which is true when cancelled, so the negation is true only for
  // a full, uncancelled sleep.
  return !cv_.wait_for(trava, duracao, [&] { return motivo_.has_value(); });
}

void Contexto::EsperarCancelamento() {
  std::unique_lock trava(mu_);
  cv_.wait(trava, [&] { return motivo_.has_value(); });
}

// On an already-cancelled context the action runs immediately in the caller's thread, and an empty
// Inscricao is returned.
Contexto::Inscricao Contexto::AoCancelar(std::function<void()> acao) {
  {
    std::lock_guard trava(mu_);
    if (!motivo_) {
      auto id = proximaAcao_++;
      acoes_.emplace(id, std::move(acao));
      return Inscricao(weak_from_this(), id);
    }
  }
  acao();
  return Inscricao();
}

}  // namespace verbeta
