// ValidarServidor com o analisador de URL do libcurl.
#include "nucleo/servico/servidor.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace verbeta {

namespace {

struct LiberarUrl {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct LiberarTexto {
  void operator()(char* t) const { curl_free(t); }
};

// Uma parte da URL; vazio quando ausente.
std::string Parte(CURLU* url, CURLUPart parte) {
  char* valor = nullptr;
  if (curl_url_get(url, parte, &valor, 0) != CURLUE_OK || !valor) return "";
  std::unique_ptr<char, LiberarTexto> dono(valor);
  return valor;
}

}  // namespace

Resultado<void> ValidarServidor(std::string_view endereco, bool desenvolvimento) {
  const auto invalido = [] { return Falha("Endereço do servidor inválido."); };
  std::unique_ptr<CURLU, LiberarUrl> url(curl_url());
  std::string texto(endereco);
  if (texto.find_first_of(std::string_view("\0 \t\r\n", 5)) != std::string::npos) return invalido();
  if (curl_url_set(url.get(), CURLUPART_URL, texto.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return invalido();
  std::string host = Parte(url.get(), CURLUPART_HOST);
  if (host.empty() || !Parte(url.get(), CURLUPART_USER).empty() || !Parte(url.get(), CURLUPART_PASSWORD).empty() ||
      texto.find_first_of("?#") != std::string::npos || texto.find('@') != std::string::npos)
    return invalido();
  std::string esquema = Parte(url.get(), CURLUPART_SCHEME);
  if (esquema == "https") return {};
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (desenvolvimento && esquema == "http" && (host == "127.0.0.1" || host == "localhost" || host == "::1")) return {};
  return Falha("O servidor precisa usar conexão HTTPS.");
}

}  // namespace verbeta
