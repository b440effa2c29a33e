// Validação e correção de UTF-8 (rejeita sobrelongas, substitutos e além de U+10FFFF).
#include "nucleo/json/utf8.h"

namespace verbeta::json {

// Returns the length of the well-formed UTF-8 sequence that starts at t[i], or 0 when it is not
// well formed. The caller must keep i below t.size(), because b(i) reads the lead byte without a
// bounds check; only the bytes after it are checked.
std::size_t SequenciaUtf8(std::string_view t, std::size_t i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  unsigned char c = b(i);
  if (c < 0x80) return 1;
  auto cont = [&](std::size_t k) { return k < t.size() && (b(k) & 0xC0) == 0x80; };
  // Lead bytes 0xC0 and 0xC1 fail every range and reach the final return 0, since they could only
  // start overlong two-byte forms. For example, C3 A9 gives 2.
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    // The second byte is read directly here to check the range that depends on the lead byte, so
    // its bounds must be tested first; cont repeats that test harmlessly.
    if (i + 1 >= t.size()) return 0;
    unsigned char c1 = b(i + 1);
    if (c == 0xE0 && c1 < 0xA0) return 0;  // sobrelonga
    if (c == 0xED && c1 > 0x9F) return 0;  // substitutos
    return cont(i + 1) && cont(i + 2) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (i + 1 >= t.size()) return 0;
    unsigned char c1 = b(i + 1);
    // After F0 the second byte must be at least 0x90 to rule out overlong four-byte forms. After
    // F4 it must be at most 0x8F, which keeps the code point at or below U+10FFFF.
    if (c == 0xF0 && c1 < 0x90) return 0;
    if (c == 0xF4 && c1 > 0x8F) return 0;
    return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  }
  return 0;
}

std::string CorrigirUtf8(std::string_view texto) {
  std::string saida;
  // Valid input is copied byte for byte, so its size is the usual output size; each replacement
  // grows the output by two bytes.
  saida.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t n = SequenciaUtf8(texto, i);
    if (n == 0) {
      // Only the one bad byte is replaced, and the scan resumes at the next byte. A truncated E2
      // 82 therefore becomes two U+FFFD: E2 fails because cont(i+2) is false, and then the lone 82
      // matches no lead range.
      saida += "\xEF\xBF\xBD";
      ++i;
    } else {
      saida.append(texto, i, n);
      i += n;
    }
  }
  return saida;
}

}  // namespace verbeta::json
