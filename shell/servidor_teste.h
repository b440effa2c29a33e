// Um servidor local de verdade com um App de teste, e um cliente que já traz o cookie, o token e o Host certos.
#pragma once

#include <httplib.h>

#include "app/falsos_teste.h"
#include "shell/eventos.h"
#include "shell/servidor.h"

namespace verbeta::teste {

struct ServidorDeTeste {
  AppDeTeste t;
  CentralEventos eventos;
  ServidorLocal servidor{*t.app, eventos};
  std::string token;
  std::string sessao;  // o valor do cookie

  ServidorDeTeste() {
    if (auto ok = servidor.Iniciar(0); !ok) throw std::runtime_error(ok.error().texto());
    std::string endereco = servidor.Endereco();
    token = endereco.substr(endereco.find("?t=") + 3);
    sessao = servidor.ValorCookie();
  }
  ~ServidorDeTeste() { servidor.Parar(); }

  httplib::Client Cliente() {
    httplib::Client c("127.0.0.1", servidor.Porta());
    c.set_default_headers({{"Cookie", "vbt=" + sessao}, {"X-Verbeta-Token", token}});
    c.set_keep_alive(true);
    return c;
  }
};

}  // namespace verbeta::teste
