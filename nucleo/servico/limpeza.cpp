// Manutenção: tenta de novo, a cada 3 segundos, apagar os resultados remotos que ficaram pendentes.
#include <chrono>

#include "nucleo/api/cliente.h"
#include "nucleo/servico/servico.h"

namespace verbeta {

void Servico::manter() {
  using Relogio = std::chrono::steady_clock;
  constexpr auto kPeriodo = std::chrono::seconds(3);
  emitir();
  auto proxima = Relogio::now() + kPeriodo;
  while (ctx->Esperar(proxima - Relogio::now())) {
    std::vector<Limpeza> pendentes;
    {
      std::lock_guard trava(mu);
      pendentes = limpezas;
    }
    for (const auto& l : pendentes) {
      std::string tokenAtual;
      {
        std::lock_guard trava(mu);
        tokenAtual = tokenParaLocked(l.Servidor);
      }
      if (!Cliente(l.Servidor, tokenAtual).Apagar(ctx, l.ID)) continue;
      std::lock_guard trava(mu);
      auto it = std::find(limpezas.begin(), limpezas.end(), l);
      if (it != limpezas.end()) limpezas.erase(it);
      (void)persistirLocked();
    }
    // Sem acumular períodos perdidos: uma passada longa é seguida de uma só, na hora.
    proxima += kPeriodo;
    if (proxima < Relogio::now()) proxima = Relogio::now();
  }
}

}  // namespace verbeta
