// SinalAcordar: fila de capacidade 1 que acorda o trabalhador; um sinal já pendente absorve os novos.
#pragma once

#include <condition_variable>
#include <mutex>

#include "nucleo/base/contexto.h"

namespace verbeta {

class SinalAcordar {
 public:
  // Não bloqueia: se já há um sinal pendente, este é descartado.
  void Enviar();
  // Espera um sinal (e o consome) ou o cancelamento do contexto: true quando veio o sinal.
  bool Esperar(const Ctx& ctx);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool pendente_ = false;  // guardado por mu_
};

}  // namespace verbeta
