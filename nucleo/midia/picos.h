// Picos da forma de onda: mínimo e máximo do sinal mono por balde de tempo, e o arquivo "VBP1" que os guarda.
//
// Arquivo (little-endian): "VBP1", uint32 baldes por segundo, uint32 número de baldes N, uint32 reservado (0),
// e N pares int8 (mínimo, máximo) de -127 a 127. Duas horas a 200 baldes por segundo: 2,9 MB.
// O acumulador recebe as amostras aos poucos, na ordem, e só guarda os pares já fechados.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/base/erro.h"

namespace verbeta {

inline constexpr std::uint32_t kPicosPorSegundo = 200;
inline constexpr std::size_t kCabecalhoPicos = 16;

class AcumuladorPicos {
 public:
  // `amostrasPorSegundo` > 0: o balde b cobre as amostras [⌈b·taxa/porSegundo⌉, ⌈(b+1)·taxa/porSegundo⌉).
  explicit AcumuladorPicos(std::uint32_t amostrasPorSegundo, std::uint32_t porSegundo = kPicosPorSegundo);

  void Adicionar(std::span<const std::int16_t> amostras);

  // Fecha o último balde (mesmo incompleto) e devolve o arquivo inteiro; o acumulador fica vazio.
  std::string Concluir();

 private:
  void fecharBalde();

  std::uint64_t taxa_;
  std::uint32_t porSegundo_;
  std::string arquivo_;            // cabeçalho e os pares já fechados
  std::uint64_t amostra_ = 0;      // índice da próxima amostra
  std::uint64_t fimBalde_ = 0;     // primeira amostra do balde seguinte
  std::uint64_t balde_ = 0;        // balde aberto
  std::int16_t minimo_ = 0, maximo_ = 0;  // do balde aberto
  bool aberto_ = false;            // o balde aberto já tem amostras
};

struct Picos {
  std::uint32_t PorSegundo = 0;
  std::vector<std::int8_t> Minimos;
  std::vector<std::int8_t> Maximos;
};

// Lê um arquivo de picos inteiro; falha quando a marca, a taxa ou o tamanho não batem.
Resultado<Picos> LerPicos(std::string_view arquivo);

}  // namespace verbeta
