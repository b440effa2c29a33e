// Testes dos identificadores: forma e unicidade.
#include "nucleo/base/id.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace verbeta {
namespace {

// Shape is checked with an anchored regex. Uniqueness is checked by counting distinct ids in a
// set: any repeat among the 1000 leaves it smaller than 1000.
TEST(ID, TrintaEDoisHexMinusculosDiferentesACadaChamada) {
  std::set<std::string> vistos;
  const std::regex forma("^[0-9a-f]{32}$");
  for (int i = 0; i < 1000; ++i) {
    auto id = NovoID();
    EXPECT_TRUE(std::regex_match(id, forma)) << id;
    vistos.insert(id);
  }
  EXPECT_EQ(vistos.size(), 1000u);
}

}  // namespace
}  // namespace verbeta
