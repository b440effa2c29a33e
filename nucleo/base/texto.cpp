// Aparo de espaço em branco Unicode em UTF-8 e comparação sem caixa ASCII.
#include "nucleo/base/texto.h"

namespace verbeta {

namespace {

// These are the code points trimmed as whitespace: tab through carriage return, space, the listed
// Unicode spaces, and the range U+2000–U+200A. U+200B, just past that range, is not counted.
bool EspacoUnicode(char32_t c) {
  switch (c) {
    case U'\t': case U'\n': case U'\v': case U'\f': case U'\r': case U' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Decodifica o caractere que começa em i; devolve o tamanho (1 para bytes inválidos, com c = U+FFFD).
std::size_t Decodificar(std::string_view t, std::size_t i, char32_t& c) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  unsigned char c0 = b(i);
  // The lead byte gives the length: below 0x80 is one byte, 0xC0–0xDF two, 0xE0–0xEF three, 0xF0
  // and up four. A stray continuation byte (0x80–0xBF) gets 0 and is treated as invalid.
  std::size_t n = c0 < 0x80 ? 1 : c0 >= 0xF0 ? 4 : c0 >= 0xE0 ? 3 : c0 >= 0xC0 ? 2 : 0;
  if (n == 0 || i + n > t.size()) return c = 0xFFFD, 1;
  if (n == 1) return c = c0, 1;
  // This keeps only the payload bits of the lead byte; for n = 2 the mask is 0x7F >> 2 = 0x1F.
  c = c0 & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return c = 0xFFFD, 1;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  return n;
}

}  // namespace

std::string_view AparaEspacosUnicode(std::string_view texto) {
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    char32_t c;
    std::size_t n = Decodificar(texto, inicio, c);
    if (!EspacoUnicode(c)) break;
    inicio += n;
  }
  std::size_t fim = texto.size();
  while (fim > inicio) {
    // Volta até o começo do último caractere.
    std::size_t k = fim - 1;
    while (k > inicio && (static_cast<unsigned char>(texto[k]) & 0xC0) == 0x80 && fim - k < 4) --k;
    char32_t c;
    std::size_t n = Decodificar(texto, k, c);
    // If decoding from k does not end exactly at fim, the tail is malformed. Only its last byte is
    // then taken, as U+FFFD, which is never whitespace, so trimming stops there.
    if (k + n != fim) {
      c = 0xFFFD;
      k = fim - 1;
    }
    if (!EspacoUnicode(c)) break;
    fim = k;
  }
  return texto.substr(inicio, fim - inicio);
}

namespace {

char MinusculaAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string MinusculasAscii(std::string_view texto) {
  std::string s(texto);
  for (char& c : s) c = MinusculaAscii(c);
  return s;
}

bool IguaisSemCaixaAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (MinusculaAscii(a[i]) != MinusculaAscii(b[i])) return false;
  return true;
}

}  // namespace verbeta
