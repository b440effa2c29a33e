// A regra dos intervalos do endpoint de áudio: qual trecho do arquivo cada pedido recebe.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace verbeta {

// Uma resposta leva no máximo 1 MiB: o tocador pede de novo a partir de onde parou.
inline constexpr std::int64_t kMaxRespostaAudio = 1 << 20;

struct Intervalo {
  std::int64_t inicio = 0;
  std::int64_t fim = 0;  // inclusivo
  bool operator==(const Intervalo&) const = default;
};

// O trecho pedido pelo cabeçalho Range `h` (vazio quando ausente) num arquivo de `n` bytes, cortado a 1 MiB;
// nullopt quando o pedido é inválido (várias faixas, forma desconhecida, fora do arquivo, arquivo vazio).
std::optional<Intervalo> intervaloAudio(std::string_view h, std::int64_t n);

// true para a forma aberta "bytes=<início>-" (sem fim), que a janela recebe até o fim do arquivo.
bool intervaloAberto(std::string_view h);

}  // namespace verbeta
