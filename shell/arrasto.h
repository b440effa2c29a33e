// ArrastoPendente: os URIs que um arrasto trouxe para a visão web, presos a esse arrasto.
//
// O WebKitGTK entrega os dados durante o movimento e a soltura chega depois, como outro sinal. Um arrasto
// abandonado (o usuário desistiu fora da janela) deixaria os seus URIs guardados; presos ao arrasto que os
// trouxe, eles não servem à soltura de outro arrasto (um texto, por exemplo). Quem guarda mantém o arrasto
// vivo (uma referência), para que o endereço dele não seja reusado por um arrasto novo enquanto guardado.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace verbeta {

class ArrastoPendente {
 public:
  void Guardar(std::shared_ptr<void> arrasto, std::vector<std::string> uris) {
    arrasto_ = std::move(arrasto);
    uris_ = std::move(uris);
  }

  // Os URIs guardados quando são deste arrasto; vazio quando não são. Sempre esquece o que guardava.
  std::vector<std::string> Tomar(const void* arrasto) {
    std::vector<std::string> uris;
    if (arrasto_ && arrasto_.get() == arrasto) uris.swap(uris_);
    arrasto_.reset();
    uris_.clear();
    return uris;
  }

 private:
  std::shared_ptr<void> arrasto_;
  std::vector<std::string> uris_;
};

}  // namespace verbeta
