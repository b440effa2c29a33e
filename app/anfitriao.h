// Anfitriao: o que o App pede ao shell que o hospeda (eventos para a página, pedido de saída, diálogos).
//
// Thread-safe: Emitir e PedirSaida podem ser chamados de qualquer fio e nunca esperam pela página.
#pragma once

#include <string>
#include <string_view>

#include "app/dialogos.h"

namespace verbeta {

class Anfitriao {
 public:
  virtual ~Anfitriao() = default;
  // Entrega o evento a todas as páginas ouvintes; `dadosJson` é o valor já serializado ("null" sem dado).
  virtual void Emitir(std::string_view evento, std::string dadosJson) = 0;
  // Pede ao shell que feche a janela; o shell consulta antesFechar antes de fechar.
  virtual void PedirSaida() = 0;
  virtual verbeta::Dialogos& Dialogos() = 0;
};

}  // namespace verbeta
