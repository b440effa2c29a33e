// Testes da regra de endereços do serviço.
#include "nucleo/servico/servidor.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

TEST(ValidarServidor, EsquemaHostEPartesProibidas) {
  constexpr const char* kInvalido = "Endereço do servidor inválido.";
  constexpr const char* kHttps = "O servidor precisa usar conexão HTTPS.";
  struct Caso {
    const char* endereco;
    bool httpLocal;
    const char* esperado;
  } casos[] = {
      {"https://api.exemplo.com.br", false, ""},
      {"HTTPS://api.exemplo.com.br/v1/", false, ""},
      {"https://api.exemplo.com.br:8443/base", false, ""},
      {"https://api.exemplo.com.br/?x=1", false, kInvalido},
      {"https://api.exemplo.com.br/#frag", false, kInvalido},
      {"https://usuario:senha@api.exemplo.com.br", false, kInvalido},
      {"https://usuario@api.exemplo.com.br", false, kInvalido},
      {"api.exemplo.com.br", false, kInvalido},
      {"", false, kInvalido},
      {"https://", false, kInvalido},
      {"http://127.0.0.1:8080", false, kHttps},
      {"http://127.0.0.1:8080", true, ""},
      {"http://localhost", true, ""},
      {"HTTP://[::1]:9000/", true, ""},
      {"http://192.168.0.10", true, kHttps},
      {"http://localhost.exemplo.com", true, kHttps},
      {"ftp://localhost", true, kHttps},
      // O próprio computador é toda a rede 127.0.0.0/8, o ::1 e localhost; nada parecido passa.
      {"http://127.45.6.7:8787/v1", true, ""},
      {"http://[0:0:0:0:0:0:0:1]:8787", true, ""},
      {"http://LOCALHOST:8787", true, ""},
      {"http://128.0.0.1", true, kHttps},
      {"http://[::2]", true, kHttps},
      {"http://127.0.0.1.exemplo.com", true, kHttps},
      {"http://0.0.0.0:8787", true, kHttps},
      {"http://[::ffff:127.0.0.1]", true, kHttps},
  };
  for (const auto& c : casos) {
    auto r = ValidarServidor(c.endereco, c.httpLocal);
    EXPECT_EQ(r ? "" : r.error().texto(), c.esperado) << c.endereco << " httpLocal=" << c.httpLocal;
  }
}

}  // namespace
}  // namespace verbeta
