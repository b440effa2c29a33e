// progressoWriter: conta os bytes escritos e os transforma na fração de um total esperado.
//
// Cada escrita soma o tamanho do bloco e, havendo função de progresso, a chama com contagem ÷ total
// (0 quando o total não é positivo). Aceita todo byte e nunca falha. Usado por um só fio; a função é
// chamada nesse fio, a cada bloco, e deve voltar logo.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace verbeta {

class progressoWriter {
 public:
  explicit progressoWriter(std::int64_t total, std::function<void(double)> aoProgresso = {})
      : total_(total), aoProgresso_(std::move(aoProgresso)) {}

  void Escrever(std::string_view bloco) {
    contagem_ += static_cast<std::int64_t>(bloco.size());
    if (aoProgresso_) aoProgresso_(total_ > 0 ? static_cast<double>(contagem_) / static_cast<double>(total_) : 0.0);
  }

  std::int64_t Contagem() const { return contagem_; }

 private:
  std::int64_t contagem_ = 0;
  std::int64_t total_;
  std::function<void(double)> aoProgresso_;
};

}  // namespace verbeta
