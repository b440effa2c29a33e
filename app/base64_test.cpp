// Decodificação Base64 e as posições dos erros.
#include "app/base64.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

TEST(Base64, DecodificaComPreenchimentoEQuebrasDeLinha) {
  const std::pair<const char*, std::string> casos[] = {
      {"", ""},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YWJj", "abc"},
      {"YWJjZA==", "abcd"},
      {"YWJj\r\nZA==", "abcd"},
      {"AP8=", std::string("\x00\xff", 2)},
      {"+/+/", "\xfb\xff\xbf"},
  };
  for (const auto& [texto, esperado] : casos) {
    auto r = DecodificarBase64(texto);
    ASSERT_TRUE(r) << texto << ": " << r.error().texto();
    EXPECT_EQ(*r, esperado) << texto;
  }
}

TEST(Base64, ErroNaPosicaoDoPrimeiroCaractereRuim) {
  const std::pair<const char*, int> casos[] = {
      {"YW*j", 2},      // caractere fora do alfabeto
      {"YWJ", 0},       // faltou preenchimento: conta do início do quarteto
      {"YWJjZ", 4},     // um caractere sozinho no fim
      {"Y===", 1},      // preenchimento cedo demais
      {"=", 0},
      {"YQ=", 3},       // só um "=" onde cabiam dois
      {"YQ=x", 2},      // "=" seguido de outra coisa
      {"YQ==YQ==", 4},  // dados depois do preenchimento
      {"YWJj YQ==", 4},  // espaço
      {"YWJj-_", 4},    // alfabeto de URL não é o padrão
  };
  for (const auto& [texto, posicao] : casos) {
    auto r = DecodificarBase64(texto);
    ASSERT_FALSE(r) << texto;
    EXPECT_EQ(r.error().texto(), "illegal base64 data at input byte " + std::to_string(posicao)) << texto;
  }
}

}  // namespace
}  // namespace verbeta
