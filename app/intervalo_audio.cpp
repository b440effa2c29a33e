// A regra dos intervalos: um só trecho, números decimais com sinal opcional, no máximo 1 MiB por resposta.
#include "app/intervalo_audio.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace verbeta {

namespace {

// The unit prefix is matched case-sensitively by starts_with, so "Bytes=0-" and "items=0-1" fail
// before any number is read.
constexpr std::string_view kPrefixo = "bytes=";

// Inteiro decimal com sinal de 64 bits: um "+" ou "-" opcional e só dígitos; espaço ou texto vazio não são número.
std::optional<std::int64_t> LerInteiro(std::string_view t) {
  // The sign is taken off first so that the digits can be parsed as an unsigned magnitude. That
  // way INT64_MIN, whose magnitude is one past INT64_MAX, still fits before the sign is applied.
  bool negativo = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negativo = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  std::uint64_t valor = 0;
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), valor);
  // from_chars must use the whole text, so a second sign, a space or trailing letters make it
  // fail. A value above the uint64 range returns an error, so "99999999999999999999" is rejected.
  if (erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negativo) {
    if (valor > kMax + 1) return std::nullopt;
    // A magnitude of INT64_MAX + 1 cannot be negated as an int64, so it maps straight to the
    // minimum.
    return valor == kMax + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(valor);
  }
  if (valor > kMax) return std::nullopt;
  return static_cast<std::int64_t>(valor);
}

}  // namespace

std::optional<Intervalo> intervaloAudio(std::string_view h, std::int64_t n) {
  if (n <= 0) return std::nullopt;
  // With no header, the response starts as the whole file; the 1 MiB cut is applied at the end to
  // every form.
  Intervalo r{0, n - 1};
  if (!h.empty()) {
    if (!h.starts_with(kPrefixo) || h.find(',') != std::string_view::npos) return std::nullopt;
    h.remove_prefix(kPrefixo.size());
    auto traco = h.find('-');
    if (traco == std::string_view::npos) return std::nullopt;
    std::string_view antes = h.substr(0, traco), depois = h.substr(traco + 1);
    if (!antes.empty()) {
      auto inicio = LerInteiro(antes);
      // The start must lie inside the file: 2000 is rejected for a 2000-byte file, and so is any
      // negative start.
      if (!inicio || *inicio < 0 || *inicio >= n) return std::nullopt;
      r.inicio = *inicio;
      if (!depois.empty()) {
        auto ultimo = LerInteiro(depois);
        if (!ultimo || *ultimo < r.inicio) return std::nullopt;
        // An end past the file is clamped, not rejected: "bytes=0-99999999" on 2000 bytes gives
        // 0..1999.
        r.fim = std::min(n - 1, *ultimo);
      }
    } else {
      auto k = LerInteiro(depois);
      if (!k || *k <= 0) return std::nullopt;
      // In the suffix form, k means the last k bytes. "bytes=-500" on 2000 bytes gives start 1500,
      // and the end stays 1999. A k of n or more starts at 0.
      r.inicio = *k >= n ? 0 : n - *k;
    }
  }
  // The length is capped before it is added back, so the sum never passes fim and cannot overflow.
  // With 5 MiB and no header: 0 + min(5 MiB - 1, 1 MiB - 1) = 1 MiB - 1.
  r.fim = r.inicio + std::min(r.fim - r.inicio, kMaxRespostaAudio - 1);
  return r;
}

bool intervaloAberto(std::string_view h) {
  if (!h.starts_with(kPrefixo)) return false;
  h.remove_prefix(kPrefixo.size());
  auto traco = h.find('-');
  // Only the shape is checked here, with a non-empty start and the dash last. The digits are not,
  // so "bytes=abc-" returns true.
  return traco != std::string_view::npos && traco > 0 && traco + 1 == h.size();
}

}  // namespace verbeta
