// Gravação de JSON: números, escapes e indentação.
#include "nucleo/json/escritor.h"

#include <charconv>
#include <cmath>

#include "nucleo/json/utf8.h"

namespace verbeta::json {

bool EscreverReal(std::string& saida, double valor) {
  if (!std::isfinite(valor)) return false;
  // O zero negativo é escrito como zero, como no JSON.stringify da interface.
  if (valor == 0) {
    saida.push_back('0');
    return true;
  }
  char buf[64];
  double abs = std::fabs(valor);
  // to_chars without a precision yields the shortest digits that read back as the same double;
  // outside [1e-6, 1e21) the scientific form is used.
  if (abs != 0 && (abs < 1e-6 || abs >= 1e21)) {
    auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific);
    std::string_view texto(buf, static_cast<std::size_t>(r.ptr - buf));
    auto e = texto.find('e');
    saida.append(texto.substr(0, e + 2));  // mantissa, 'e' e sinal
    // to_chars writes at least two exponent digits, so 0.0000001 comes out as "1e-07"; the leading
    // zero is removed here to give "1e-7".
    auto expoente = texto.substr(e + 2);
    while (expoente.size() > 1 && expoente.front() == '0') expoente.remove_prefix(1);
    saida.append(expoente);
  } else if (abs >= 1e17) {
    // Inteiro com mais dígitos do que um double distingue: os dígitos mais curtos, completados com zeros
    // (a forma fixa daria a expansão exata, 100000000000123453440 em vez de 100000000000123450000).
    auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific);
    std::string_view texto(buf, static_cast<std::size_t>(r.ptr - buf));
    auto e = texto.find('e');
    int expoente = 0;
    // The "+" is skipped because from_chars does not accept a leading plus sign.
    std::from_chars(texto.data() + e + 1 + (texto[e + 1] == '+'), texto.data() + texto.size(), expoente);
    std::size_t digitos = 0;
    for (char c : texto.substr(0, e)) {
      if (c == '.') continue;
      saida.push_back(c);
      if (c != '-') ++digitos;
    }
    // For 1.0000000000012345e20 the text is "1.0000000000012345e+20", which has 17 digits and
    // exponent 20, so 20 + 1 - 17 = 4 zeros are appended; the count is never negative, since here
    // the exponent is at least 17 and the digits at most 17.
    saida.append(static_cast<std::size_t>(expoente) + 1 - digitos, '0');
  } else {
    // Between 1e-6 and 1e17 the fixed form gives the shortest round-trip digits with no fraction
    // for whole numbers, so 3.0 becomes "3".
    auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed);
    saida.append(buf, r.ptr);
  }
  return true;
}

void EscreverTexto(std::string& saida, std::string_view valor) {
  static constexpr char kHex[] = "0123456789abcdef";
  saida.push_back('"');
  // Runs that need no escape are copied in bulk by copiar just before each escape and once at the
  // end, instead of byte by byte.
  std::size_t inicio = 0;  // trecho ainda não copiado
  auto copiar = [&](std::size_t ate) { saida.append(valor.data() + inicio, ate - inicio); };
  for (std::size_t i = 0; i < valor.size();) {
    unsigned char c = static_cast<unsigned char>(valor[i]);
    if (c >= 0x80) {
      // A result of 0 means no valid sequence starts here; only that one byte is replaced, so
      // "\xED\xA0\x80" becomes three replacement characters.
      std::size_t n = SequenciaUtf8(valor, i);
      if (n == 0) {
        copiar(i);
        saida += "\\ufffd";
        inicio = ++i;
      } else if (n == 3 && c == 0xE2 && static_cast<unsigned char>(valor[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(valor[i + 2]) & 0xFE) == 0xA8) {
        copiar(i);
        saida += (static_cast<unsigned char>(valor[i + 2]) == 0xA8) ? "\\u2028" : "\\u2029";
        inicio = i += 3;
      } else {
        i += n;
      }
      continue;
    }
    // Bytes below 0x20, the quote, the backslash, and <, > and & all leave the fast path to be
    // escaped.
    if (c >= 0x20 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&') {
      ++i;
      continue;
    }
    copiar(i);
    switch (c) {
      case '"': saida += "\\\""; break;
      case '\\': saida += "\\\\"; break;
      case '\n': saida += "\\n"; break;
      case '\r': saida += "\\r"; break;
      case '\t': saida += "\\t"; break;
      case '\b': saida += "\\b"; break;
      case '\f': saida += "\\f"; break;
      default:
        saida += "\\u00";
        saida.push_back(kHex[c >> 4]);
        saida.push_back(kHex[c & 0xF]);
    }
    inicio = ++i;
  }
  copiar(valor.size());
  saida.push_back('"');
}

// Indentation is two spaces per nesting level.
void EscritorJson::novaLinha(std::size_t nivel) {
  saida_.push_back('\n');
  saida_.append(2 * nivel, ' ');
}

void EscritorJson::EscoarEm(std::size_t limite, std::function<bool(std::string_view)> escoar) {
  limite_ = limite;
  escoar_ = std::move(escoar);
  // Flushing is only checked before a value, so the buffer can pass limite by the size of the last
  // value; the extra quarter leaves room for that.
  saida_.reserve(limite + limite / 4);
}

void EscritorJson::antesDeValor() {
  if (escoar_ && saida_.size() >= limite_) {
    // After the receiver returns false, later flushes just clear the buffer, so that text is sent
    // nowhere.
    if (escoou_ && !escoar_(saida_)) escoou_ = false;
    saida_.clear();
  }
  // Membro has already written the separator and indentation, so the value that follows a member
  // name adds none of its own.
  if (aposMembro_) {
    aposMembro_ = false;
    return;
  }
  if (contagens_.empty()) return;
  // The post-increment counts this element, so only elements after the first receive a comma.
  if (contagens_.back()++ > 0) saida_.push_back(',');
  if (indentado_) novaLinha(contagens_.size());
}

void EscritorJson::InicioObjeto() {
  antesDeValor();
  saida_.push_back('{');
  contagens_.push_back(0);
}

void EscritorJson::fechar(char fim) {
  bool vazio = contagens_.back() == 0;
  contagens_.pop_back();
  // Empty containers close on the same line, as [] or {}; others close on a new line at the
  // parent's level.
  if (indentado_ && !vazio) novaLinha(contagens_.size());
  saida_.push_back(fim);
}

void EscritorJson::FimObjeto() { fechar('}'); }

void EscritorJson::InicioLista() {
  antesDeValor();
  saida_.push_back('[');
  contagens_.push_back(0);
}

void EscritorJson::FimLista() { fechar(']'); }

void EscritorJson::Membro(std::string_view nome) {
  antesDeValor();
  EscreverTexto(saida_, nome);
  saida_ += indentado_ ? ": " : ":";
  // The flag makes the following value skip the comma and newline, since both were already written
  // before the name.
  aposMembro_ = true;
}

void EscritorJson::Texto(std::string_view valor) {
  antesDeValor();
  EscreverTexto(saida_, valor);
}

void EscritorJson::Real(double valor) {
  antesDeValor();
  if (!EscreverReal(saida_, valor)) {
    numeroInvalido_ = true;
    // A "0" keeps the output well formed, and the stored flag makes Terminar report the error.
    saida_.push_back('0');
  }
}

void EscritorJson::Inteiro(std::int64_t valor) {
  antesDeValor();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, valor);
  saida_.append(buf, r.ptr);
}

void EscritorJson::Booleano(bool valor) {
  antesDeValor();
  saida_ += valor ? "true" : "false";
}

void EscritorJson::Nulo() {
  antesDeValor();
  saida_ += "null";
}

void EscritorJson::MapaTexto(const std::map<std::string, std::string>& mapa) {
  InicioObjeto();
  for (const auto& [chave, valor] : mapa) {
    Membro(chave);
    Texto(valor);
  }
  FimObjeto();
}

void EscritorJson::ListaTexto(const std::vector<std::string>& lista) {
  InicioLista();
  for (const auto& valor : lista) Texto(valor);
  FimLista();
}

Resultado<std::string> EscritorJson::Terminar() {
  // When output is flushed in parts, only the text not yet flushed is returned here.
  if (numeroInvalido_) return Falha(Erro::Sistema("json: número sem representação (NaN ou infinito)"));
  return std::move(saida_);
}

}  // namespace verbeta::json
