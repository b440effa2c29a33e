// Condicionais do HTTP (RFC 9110, seção 13) para arquivos servidos do disco sem entity tag.
#include "app/condicionais.h"

#include <cstring>

namespace verbeta {

namespace {

// Trims only spaces and tabs, at both ends.
std::string_view Aparar(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

}  // namespace

std::string DataHttp(std::time_t quando) {
  std::tm tm{};
  gmtime_r(&quando, &tm);
  char texto[64];
  // Formats in UTC: 0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
  std::size_t n = std::strftime(texto, sizeof texto, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  return std::string(texto, n);
}

std::optional<std::time_t> LerDataHttp(std::string_view texto) {
  std::string copia(Aparar(texto));
  // Tries the three HTTP date forms; a match must use up the whole trimmed text.
  for (const char* formato : {"%a, %d %b %Y %H:%M:%S GMT", "%A, %d-%b-%y %H:%M:%S GMT", "%a %b %e %H:%M:%S %Y"}) {
    std::tm tm{};
    const char* fim = strptime(copia.c_str(), formato, &tm);
    if (fim && *fim == '\0') return timegm(&tm);
  }
  return std::nullopt;
}

// If-Match takes precedence over If-Unmodified-Since, and If-None-Match over If-Modified-Since.
Condicao AvaliarCondicoes(std::string_view metodo, const std::function<std::string(std::string_view)>& cabecalho,
                          std::time_t modificado) {
  // Sem entity tag, If-Match só é satisfeito por "*"; If-None-Match só falha com "*".
  std::string seCasar = cabecalho("If-Match");
  if (!seCasar.empty()) {
    if (Aparar(seCasar) != "*") return Condicao::PreCondicaoFalhou;
  } else if (auto data = LerDataHttp(cabecalho("If-Unmodified-Since")); data && modificado > *data) {
    return Condicao::PreCondicaoFalhou;
  }
  const bool leitura = metodo == "GET" || metodo == "HEAD";
  std::string seNaoCasar = cabecalho("If-None-Match");
  if (!seNaoCasar.empty()) {
    if (Aparar(seNaoCasar) == "*") return leitura ? Condicao::NaoModificado : Condicao::PreCondicaoFalhou;
    // Without entity tags no listed tag can match, so the file is served and If-Modified-Since is
    // ignored.
    return Condicao::Servir;
  }
  if (leitura) {
    // Modified at 100 against a header date of 100 gives 304.
    if (auto data = LerDataHttp(cabecalho("If-Modified-Since")); data && modificado <= *data) {
      return Condicao::NaoModificado;
    }
  }
  return Condicao::Servir;
}

// Only an exact match with the file's modification time keeps the ranges; an unreadable value
// yields false.
bool IfRangeValido(std::string_view valor, std::time_t modificado) {
  auto data = LerDataHttp(valor);
  return data && *data == modificado;
}

}  // namespace verbeta
