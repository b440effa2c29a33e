// progressoWriter: conta os bytes escritos e entrega a fração do total a um callback; aceita tudo e nunca falha.
//
// Serve ao progresso do envio de áudio e ao do download das ferramentas. Sem estado compartilhado: cada
// cópia conta por si, no fio que escreve.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace verbeta {

struct progressoWriter {
  std::int64_t contagem = 0;
  std::int64_t total = 0;
  std::function<void(double)> callback{};

  // Soma o bloco à contagem e, havendo callback, o chama com contagem ÷ total (nada com total 0).
  void Escrever(std::string_view bloco) {
    contagem += static_cast<std::int64_t>(bloco.size());
    if (callback && total > 0) callback(static_cast<double>(contagem) / static_cast<double>(total));
  }
};

}  // namespace verbeta
