// Testes do aparo de espaços Unicode e dos carimbos RFC 3339.
#include <gtest/gtest.h>

#include "nucleo/base/tempo.h"
#include "nucleo/base/texto.h"

namespace verbeta {
namespace {

TEST(AparaEspacosUnicode, PontasComEspacosDeVariosTipos) {
  struct Caso {
    const char* entrada;
    const char* esperado;
  } casos[] = {
      {"  título  ", "título"},
      {"\t\n\v\f\r x \r\n", "x"},
      {"\xC2\xA0" "a b" "\xE3\x80\x80", "a b"},          // NBSP e espaço ideográfico
      {"\xE2\x80\x83" "\xE2\x80\xA8", ""},               // em space e separador de linha
      {"\xC2\x85" "z", "z"},                              // NEL
      {"\xE2\x80\x8B" "z", "\xE2\x80\x8B" "z"},          // espaço de largura zero não é espaço
      {"a\xFF ", "a\xFF"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(AparaEspacosUnicode(c.entrada), c.esperado) << c.entrada;
}

TEST(Rfc3339, FracaoSemZerosADireitaENenhumaQuandoZero) {
  using namespace std::chrono;
  sys_time<nanoseconds> base = sys_days{2025y / 3 / 4} + 12h + 5min + 9s;
  EXPECT_EQ(Rfc3339(base), "2025-03-04T12:05:09Z");
  EXPECT_EQ(Rfc3339(base + 500ms), "2025-03-04T12:05:09.5Z");
  EXPECT_EQ(Rfc3339(base + 123456789ns), "2025-03-04T12:05:09.123456789Z");
  EXPECT_EQ(Rfc3339(base + 10us), "2025-03-04T12:05:09.00001Z");
}

}  // namespace
}  // namespace verbeta
