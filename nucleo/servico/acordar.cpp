// Sinal de acordar com espera cancelável.
#include "nucleo/servico/acordar.h"

namespace verbeta {

// The flag is set under the lock before notifying, so a waiter cannot miss it between checking and
// sleeping.
void SinalAcordar::Enviar() {
  {
    std::lock_guard trava(mu_);
    pendente_ = true;
  }
  cv_.notify_one();
}

bool SinalAcordar::Esperar(const Ctx& ctx) {
  // The callback takes mu_ before notifying, so the wake cannot slip between the waiter's check
  // and its sleep.
  auto inscricao = ctx->AoCancelar([this] {
    std::lock_guard trava(mu_);
    cv_.notify_all();
  });
  std::unique_lock trava(mu_);
  cv_.wait(trava, [&] { return pendente_ || ctx->Cancelado(); });
  // Cancellation wins, and a pending signal stays pending.
  if (ctx->Cancelado()) return false;
  pendente_ = false;
  return true;
}

}  // namespace verbeta
