// AnfitriaoLocal: o Anfitriao dos dois modos do Linux — eventos pela central, diálogos e saída do modo.
#pragma once

#include <functional>

#include "app/anfitriao.h"
#include "shell/eventos.h"

namespace verbeta {

class AnfitriaoLocal : public Anfitriao {
 public:
  AnfitriaoLocal(CentralEventos& eventos, verbeta::Dialogos& dialogos, std::function<void()> aoPedirSaida)
      : eventos_(eventos), dialogos_(dialogos), aoPedirSaida_(std::move(aoPedirSaida)) {}

  void Emitir(std::string_view evento, std::string dadosJson) override { eventos_.Emitir(evento, std::move(dadosJson)); }
  void PedirSaida() override { aoPedirSaida_(); }
  verbeta::Dialogos& Dialogos() override { return dialogos_; }

 private:
  CentralEventos& eventos_;
  verbeta::Dialogos& dialogos_;
  std::function<void()> aoPedirSaida_;
};

}  // namespace verbeta
