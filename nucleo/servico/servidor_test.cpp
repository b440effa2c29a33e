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
    bool dev;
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
  };
  for (const auto& c : casos) {
    auto r = ValidarServidor(c.endereco, c.dev);
    EXPECT_EQ(r ? "" : r.error().texto(), c.esperado) << c.endereco << " dev=" << c.dev;
  }
}

}  // namespace
}  // namespace verbeta
