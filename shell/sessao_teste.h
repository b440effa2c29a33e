// Entra no modo navegador como um navegador: lê a linha do endereço e troca o token pelo cookie da sessão.
#pragma once

#include <httplib.h>

#include <optional>
#include <regex>
#include <string>

namespace verbeta::teste {

struct SessaoNavegador {
  int porta = 0;
  std::string token;
  std::string sessao;  // o valor do cookie `vbt` que GET /?t=<token> pôs

  // Um cliente que leva o cookie da sessão e o token no cabeçalho, como a página.
  httplib::Client Cliente() const {
    httplib::Client c("127.0.0.1", porta);
    c.set_default_headers({{"Cookie", "vbt=" + sessao}, {"X-Verbeta-Token", token}});
    return c;
  }
};

// "http://127.0.0.1:<porta>/?t=<token>" e o cookie que o servidor dá por esse endereço; nada quando um falta.
inline std::optional<SessaoNavegador> EntrarPeloEndereco(const std::string& linha) {
  std::smatch m;
  if (!std::regex_match(linha, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/\?t=([0-9a-f]{32}))"))) return std::nullopt;
  SessaoNavegador s{std::stoi(m[1]), m[2], ""};
  httplib::Client c("127.0.0.1", s.porta);
  auto r = c.Get("/?t=" + s.token);
  if (!r || r->status != 302) return std::nullopt;
  const std::string cookie = r->get_header_value("Set-Cookie");
  std::smatch valor;
  if (!std::regex_search(cookie, valor, std::regex("^vbt=([0-9a-f]{32});"))) return std::nullopt;
  s.sessao = valor[1];
  return s;
}

}  // namespace verbeta::teste
