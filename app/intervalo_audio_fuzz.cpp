// Fuzz da regra dos intervalos do endpoint de áudio contra um modelo escrito à parte, com aritmética de 128 bits.
//
// Entrada: 8 bytes com o tamanho do arquivo (little-endian, com sinal), depois o cabeçalho Range.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/intervalo_audio.h"

namespace {

using verbeta::Intervalo;
using Grande = __int128;

// The int64 bounds are held in 128 bits so that the model can add and subtract near them without
// overflowing.
constexpr Grande kMin64 = INT64_MIN, kMax64 = INT64_MAX;

// Um inteiro decimal de 64 bits com um sinal opcional; qualquer outro caractere o invalida.
std::optional<std::int64_t> Numero(std::string_view t) {
  bool negativo = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negativo = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  Grande v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    // The digits build up in 128 bits, and the loop stops as soon as the value passes INT64_MAX +
    // 1. A long digit string therefore cannot overflow even the 128-bit value.
    v = v * 10 + (c - '0');
    if (v > kMax64 + 1) return std::nullopt;
  }
  // "-0" becomes 0 here, and the caller then rejects it as a suffix length.
  if (negativo) v = -v;
  if (v < kMin64 || v > kMax64) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

// Modelo follows the same rule but keeps inicio and fim in 128 bits, so n - k and inicio + 1048575
// are exact even near the int64 limits.
std::optional<Intervalo> Modelo(std::string_view h, std::int64_t n) {
  if (n <= 0) return std::nullopt;
  Grande inicio = 0, fim = n - 1;
  if (!h.empty()) {
    // substr(0, 6) on a shorter header returns the whole header, which then cannot equal "bytes=".
    if (h.substr(0, 6) != "bytes=" || h.find(',') != std::string_view::npos) return std::nullopt;
    std::string_view resto = h.substr(6);
    auto traco = resto.find('-');
    if (traco == std::string_view::npos) return std::nullopt;
    std::string_view antes = resto.substr(0, traco), depois = resto.substr(traco + 1);
    if (!antes.empty()) {
      auto s = Numero(antes);
      if (!s || *s < 0 || *s >= n) return std::nullopt;
      inicio = *s;
      if (!depois.empty()) {
        auto ultimo = Numero(depois);
        if (!ultimo || *ultimo < inicio) return std::nullopt;
        fim = std::min<Grande>(n - 1, *ultimo);
      }
    } else {
      auto k = Numero(depois);
      if (!k || *k <= 0) return std::nullopt;
      // Here Grande(n) - k is exact for any int64 k, and the result is clamped at 0 when k covers
      // the whole file.
      inicio = std::max<Grande>(0, Grande(n) - *k);
    }
  }
  // 1048575 is 1 MiB - 1, written out so the model does not depend on kMaxRespostaAudio.
  fim = std::min<Grande>(fim, inicio + 1048575);
  return Intervalo{static_cast<std::int64_t>(inicio), static_cast<std::int64_t>(fim)};
}

bool ModeloAberto(std::string_view h) {
  if (h.substr(0, 6) != "bytes=") return false;
  std::string_view resto = h.substr(6);
  auto traco = resto.find('-');
  // The npos test comes first, so resto.size() - 1 only matters when a dash was actually found.
  return traco != std::string_view::npos && traco > 0 && traco == resto.size() - 1;
}

[[noreturn]] void Falhar(const char* oque, std::string_view h, std::int64_t n) {
  // %.*s prints exactly h.size() bytes, because the header is not null-terminated and may hold
  // NULs. abort then makes the fuzzer keep the input.
  std::fprintf(stderr, "%s: Range \"%.*s\", arquivo de %lld bytes\n", oque, static_cast<int>(h.size()), h.data(),
               static_cast<long long>(n));
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  // Fewer than 8 bytes cannot hold the file size, so such inputs are skipped.
  if (tamanho < 8) return 0;
  std::int64_t n = 0;
  // memcpy reads the size without assuming the input is aligned.
  std::memcpy(&n, dados, 8);
  std::string_view h(reinterpret_cast<const char*>(dados) + 8, tamanho - 8);

  auto r = verbeta::intervaloAudio(h, n);
  // Two optionals compare equal only when both are empty, or both hold intervals with the same
  // inicio and fim.
  if (r != Modelo(h, n)) Falhar("a regra difere do modelo", h, n);
  // These bounds are checked separately from the model, so a fault shared by both still shows up.
  if (r && (r->inicio < 0 || r->inicio > r->fim || r->fim >= n || r->fim - r->inicio >= verbeta::kMaxRespostaAudio))
    Falhar("trecho fora do arquivo ou maior que 1 MiB", h, n);
  if (verbeta::intervaloAberto(h) != ModeloAberto(h)) Falhar("a forma aberta difere do modelo", h, n);
  return 0;
}
