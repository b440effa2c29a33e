// A regra dos intervalos de áudio, caso a caso.
#include "app/intervalo_audio.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

// This mirrors kMaxRespostaAudio, so the expected intervals below are written in MiB.
constexpr std::int64_t kMiB = 1 << 20;

// range is the Range header text ("" for none), tamanho is the file size, and esperado is the
// interval, or nullopt when the request is invalid.
struct Caso {
  const char* range;
  std::int64_t tamanho;
  std::optional<Intervalo> esperado;
};

TEST(IntervaloAudio, TabelaDeCasos) {
  // A few traced cases: "bytes=-3000000" on 5 MiB starts at 5242880 - 3000000 = 2242880 and ends 1
  // MiB later. In "bytes=--5" the part after the dash parses as -5 and is rejected as k <= 0. In
  // "bytes=-1-5" the text "1-5" is not a number.
  const Caso casos[] = {
      {"", 5 * kMiB, Intervalo{0, kMiB - 1}},
      {"", 1000, Intervalo{0, 999}},
      {"bytes=1000-", 5 * kMiB, Intervalo{1000, 1000 + kMiB - 1}},
      {"bytes=0-0", 2000, Intervalo{0, 0}},
      {"bytes=-500", 2000, Intervalo{1500, 1999}},
      {"bytes=-5000", 2000, Intervalo{0, 1999}},
      {"bytes=0-99999999", 2000, Intervalo{0, 1999}},
      {"bytes=+5-+9", 2000, Intervalo{5, 9}},
      {"bytes=10-20", 2000, Intervalo{10, 20}},
      {"bytes=-3000000", 5 * kMiB, Intervalo{5 * kMiB - 3000000, 5 * kMiB - 3000000 + kMiB - 1}},
      {"bytes=1999-1999", 2000, Intervalo{1999, 1999}},
      // inválidos
      {"bytes=5-3", 2000, std::nullopt},
      {"bytes=2000-", 2000, std::nullopt},
      {"bytes=-0", 2000, std::nullopt},
      {"bytes=-", 2000, std::nullopt},
      {"bytes=abc-", 2000, std::nullopt},
      {"bytes= 0-", 2000, std::nullopt},
      {"bytes=0 -", 2000, std::nullopt},
      {"Bytes=0-", 2000, std::nullopt},
      {"bytes=0-10,20-30", 2000, std::nullopt},
      {"bytes=0", 2000, std::nullopt},
      {"bytes=-1-5", 2000, std::nullopt},
      {"bytes=--5", 2000, std::nullopt},
      {"bytes=99999999999999999999-", 2000, std::nullopt},
      {"items=0-1", 2000, std::nullopt},
      {"", 0, std::nullopt},
      {"bytes=0-", 0, std::nullopt},
  };
  for (const auto& c : casos) {
    // The streamed message names the header and size, so a failing row can be found in the table.
    EXPECT_EQ(intervaloAudio(c.range, c.tamanho), c.esperado) << "Range \"" << c.range << "\" em " << c.tamanho;
  }
}

TEST(IntervaloAudio, RespostaNuncaPassaDeUmMiB) {
  // 2^62 is far beyond any cap. Starting 10 bytes before the end yields only those 10 bytes, while
  // "bytes=0-" must be cut to exactly 1 MiB.
  constexpr std::int64_t kGrande = std::int64_t{1} << 62;
  auto r = intervaloAudio("bytes=" + std::to_string(kGrande - 10) + "-", kGrande);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->fim, kGrande - 1);
  r = intervaloAudio("bytes=0-", kGrande);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->fim - r->inicio + 1, kMiB);
}

TEST(IntervaloAudio, FormaAberta) {
  // The open form needs a start and nothing after the dash, so a suffix form or an empty header is
  // not open.
  EXPECT_TRUE(intervaloAberto("bytes=0-"));
  EXPECT_TRUE(intervaloAberto("bytes=1000-"));
  EXPECT_FALSE(intervaloAberto("bytes=0-10"));
  EXPECT_FALSE(intervaloAberto("bytes=-500"));
  EXPECT_FALSE(intervaloAberto(""));
}

}  // namespace
}  // namespace verbeta
