// Decodificador Base64 padrão; as posições de erro seguem a regra de quatro em quatro caracteres.
#include "app/base64.h"

#include <array>
#include <cstdint>
#include <optional>

namespace verbeta {

namespace {

// Marks bytes outside the alphabet; real values are only 0 to 63, so 0xff cannot be mistaken for
// data.
constexpr std::uint8_t kInvalido = 0xff;

// Compile-time table from each byte to its 6-bit value; '=' and line breaks stay kInvalido and are
// handled in the decode loop.
constexpr std::array<std::uint8_t, 256> MapaDecodificacao() {
  std::array<std::uint8_t, 256> mapa{};
  mapa.fill(kInvalido);
  constexpr std::string_view kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < kAlfabeto.size(); ++i) mapa[static_cast<unsigned char>(kAlfabeto[i])] = static_cast<std::uint8_t>(i);
  return mapa;
}

constexpr auto kMapa = MapaDecodificacao();

Erro ErroNaPosicao(std::size_t posicao) {
  return Erro::Mensagem("illegal base64 data at input byte " + std::to_string(posicao));
}

bool QuebraDeLinha(char c) { return c == '\n' || c == '\r'; }

}  // namespace

// Reads groups of four data characters. A full group gives 3 bytes; a padded group gives lidos-1.
// For "YQ==", Y=24 and Q=16, so valor=0x610000 and the single byte is 0x61, 'a'.
Resultado<std::string> DecodificarBase64(std::string_view src) {
  std::string saida;
  saida.reserve(src.size() / 4 * 3 + 3);
  std::size_t si = 0;
  while (si < src.size()) {
    std::uint8_t q[4] = {0, 0, 0, 0};
    std::size_t lidos = 4;  // quantos dos quatro caracteres trazem dados
    std::optional<Erro> erroFinal;
    for (std::size_t j = 0; j < 4; ++j) {
      if (si == src.size()) {
        if (j == 0) return saida;
        // The position is the start of the incomplete group: "YWJ" fails at 0.
        return Falha(ErroNaPosicao(si - j));  // faltou preenchimento
      }
      char c = src[si++];
      std::uint8_t v = kMapa[static_cast<unsigned char>(c)];
      if (v != kInvalido) {
        q[j] = v;
        continue;
      }
      if (QuebraDeLinha(c)) {
        // Undoes the loop's ++j, so a line break takes no slot in the group.
        --j;
        continue;
      }
      if (c != '=') return Falha(ErroNaPosicao(si - 1));
      // Preenchimento: só vale depois de dois ou três caracteres de dados.
      if (j < 2) return Falha(ErroNaPosicao(si - 1));
      if (j == 2) {
        while (si < src.size() && QuebraDeLinha(src[si])) ++si;
        if (si == src.size()) return Falha(ErroNaPosicao(src.size()));
        // After two data characters a second '=' must follow: "YQ=x" fails at 2 and "YQ=" at 3.
        if (src[si] != '=') return Falha(ErroNaPosicao(si - 1));
        ++si;
      }
      while (si < src.size() && QuebraDeLinha(src[si])) ++si;
      // Anything left after padding is an error at that spot: "YQ==YQ==" fails at 4.
      if (si < src.size()) erroFinal = ErroNaPosicao(si);  // sobra depois do preenchimento
      lidos = j;
      break;
    }
    std::uint32_t valor = std::uint32_t{q[0]} << 18 | std::uint32_t{q[1]} << 12 | std::uint32_t{q[2]} << 6 | q[3];
    const char bytes[3] = {static_cast<char>(valor >> 16), static_cast<char>(valor >> 8), static_cast<char>(valor)};
    saida.append(bytes, lidos - 1);
    if (erroFinal) return Falha(*erroFinal);
    if (lidos < 4) break;
  }
  return saida;
}

}  // namespace verbeta
