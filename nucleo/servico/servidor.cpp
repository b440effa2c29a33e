// ValidarServidor com o analisador de URL do libcurl.
#include "nucleo/servico/servidor.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cctype>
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

// O host, já sem colchetes, é um endereço do próprio computador.
bool Loopback(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  std::string minusculo = host;
  for (char& c : minusculo) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return minusculo == "localhost";
}

}  // namespace

Resultado<void> ValidarServidor(std::string_view endereco, bool httpLocal) {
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
  if (httpLocal && esquema == "http" && Loopback(host)) return {};
  return Falha("O servidor precisa usar conexão HTTPS.");
}

}  // namespace verbeta
