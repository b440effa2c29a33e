// As regras comuns de Range para o HEAD.
#include "app/faixas_padrao.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace verbeta {

namespace {

// Trims only spaces and tabs, at both ends.
std::string_view Aparar(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

// Só dígitos decimais, sem sinal.
std::optional<std::int64_t> Numero(std::string_view t) {
  std::int64_t v = 0;
  // Demands a leading digit, so signs and empty text are rejected; from_chars fails on overflow,
  // so a number too big for int64 makes the header unsatisfiable.
  if (t.empty() || t.front() < '0' || t.front() > '9') return std::nullopt;
  auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

FaixasPedidas faixasPadrao(std::string_view h, std::int64_t n) {
  using Tipo = FaixasPedidas::Tipo;
  constexpr std::string_view kPrefixo = "bytes=";
  // Any unit other than bytes is unsatisfiable, not ignored.
  if (!h.starts_with(kPrefixo)) return {Tipo::Insatisfazivel, {}};
  h.remove_prefix(kPrefixo.size());
  FaixasPedidas r;
  bool descartada = false;
  while (true) {
    auto virgula = h.find(',');
    // Empty items between commas are skipped: "bytes= 0-9 , ,-10" yields two ranges.
    std::string_view item = Aparar(h.substr(0, virgula));
    if (!item.empty()) {
      auto traco = item.find('-');
      if (traco == std::string_view::npos) return {Tipo::Insatisfazivel, {}};
      std::string_view antes = Aparar(item.substr(0, traco)), depois = Aparar(item.substr(traco + 1));
      if (antes.empty()) {
        auto k = Numero(depois);
        if (!k) return {Tipo::Insatisfazivel, {}};
        // "-0", or any suffix on an empty file, is discarded rather than invalid.
        if (*k == 0 || n == 0) {
          descartada = true;
        } else {
          // Suffix range: with n=2000, "-500" gives 1500-1999; a suffix longer than the file
          // clamps to start 0.
          r.faixas.push_back({n - std::min(*k, n), n - 1});
        }
      } else {
        auto inicio = Numero(antes);
        if (!inicio) return {Tipo::Insatisfazivel, {}};
        std::int64_t fim = n - 1;
        if (!depois.empty()) {
          auto ultimo = Numero(depois);
          if (!ultimo || *ultimo < *inicio) return {Tipo::Insatisfazivel, {}};
          // End clamped to the file: "0-99999" on 2000 bytes becomes 0-1999.
          fim = std::min(*ultimo, n - 1);
        }
        // A start at or past the end discards only this item; with n=0 every range is discarded.
        if (*inicio >= n) {
          descartada = true;
        } else {
          r.faixas.push_back({*inicio, fim});
        }
      }
    }
    if (virgula == std::string_view::npos) break;
    h.remove_prefix(virgula + 1);
  }
  // No items at all ("bytes=") means the whole file; only discarded items lead to 416.
  if (r.faixas.empty()) return {descartada ? Tipo::Insatisfazivel : Tipo::Inteiro, {}};
  std::int64_t soma = 0;
  for (const auto& f : r.faixas) soma += f.fim - f.inicio + 1;
  // "0-1999,0-1999" on 2000 bytes sums to 4000, so the header is ignored; a single range is never
  // dropped this way.
  if (r.faixas.size() > 1 && soma > n) return {Tipo::Inteiro, {}};
  r.tipo = Tipo::Faixas;
  return r;
}

std::int64_t tamanhoMultipart(const std::vector<Intervalo>& faixas, std::int64_t n, std::string_view tipo,
                              std::string_view fronteira) {
  std::int64_t total = 0;
  for (std::size_t i = 0; i < faixas.size(); ++i) {
    const auto& f = faixas[i];
    // The first part has no leading CRLF; every later part starts with CRLF before its delimiter.
    std::string cabecalho = (i ? "\r\n--" : "--") + std::string(fronteira) + "\r\nContent-Range: bytes " +
                            std::to_string(f.inicio) + "-" + std::to_string(f.fim) + "/" + std::to_string(n) +
                            "\r\nContent-Type: " + std::string(tipo) + "\r\n\r\n";
    total += static_cast<std::int64_t>(cabecalho.size()) + (f.fim - f.inicio + 1);
  }
  // Adds the closing delimiter, "\r\n--F--\r\n" for boundary F.
  return total + static_cast<std::int64_t>(("\r\n--" + std::string(fronteira) + "--\r\n").size());
}

}  // namespace verbeta
