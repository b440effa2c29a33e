// Tubo: um cano síncrono na memória entre o fio que escreve o corpo de um pedido e o que o envia.
//
// Como um pipe sem buffer: cada Escrever espera até o leitor levar todos os bytes (que são copiados direto
// para o destino do leitor) ou até o lado de leitura fechar. Um escritor e um leitor por vez; os métodos
// podem ser chamados de fios diferentes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string_view>

#include "nucleo/base/erro.h"

namespace verbeta {

class Tubo {
 public:
  Resultado<void> Escrever(std::string_view dados);
  // Copia até `tamanho` bytes; 0 quando a escrita fechou sem erro, o erro dela quando fechou com um.
  Resultado<std::size_t> Ler(char* destino, std::size_t tamanho);
  // Fecha o lado de escrita; o leitor recebe o fim ou o erro dado.
  void FecharEscrita(std::optional<Erro> erro = std::nullopt);
  // Fecha o lado de leitura; um escritor preso (e os seguintes) recebe um erro.
  void FecharLeitura();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::string_view pendente_;       // guardado por mu_: bytes do escritor ainda não lidos
  bool escritaFechada_ = false;     // guardado por mu_
  bool leituraFechada_ = false;     // guardado por mu_
  std::optional<Erro> erroEscrita_; // guardado por mu_
};

}  // namespace verbeta
