// Testes do plano de cortes: janelas que garantem peças dentro do limite, o corte no maior silêncio da
// janela e a leitura do registro do silencedetect.
#include "servico-referencia/plano_cortes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace verbeta::referencia {
namespace {

TEST(PlanoCortes, JanelasDeixamCadaPecaDentroDoLimite) {
  struct Caso {
    const char* nome;
    double duracaoS;
    std::int64_t bytes, limite;
    std::size_t janelas;   // quantas
    double janelaS;        // largura de cada uma
  } casos[] = {
      {"cabe no limite", 600, 2'400'000, 2'400'000, 0, 0},
      // 3000 B/s: peça máxima 300 s, passo até 270 s; 4200 s em 16 peças iguais.
      {"70 min, 1 MB", 4200, 12'600'000, 1'000'000, 15, 30},
      {"um byte acima", 600, 2'400'001, 2'400'000, 1, 30},
      // Peça máxima de 36 s: 6 passos de 16,7 s, e a janela encolhe para a metade do passo.
      {"limite pequeno", 100, 100'000, 40'000, 5, 100.0 / 12},
      {"duas horas, 24 MB", 7200, 28'800'000, 24'000'000, 1, 30},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto janelas = JanelasDeCorte(c.duracaoS, c.bytes, c.limite);
    ASSERT_TRUE(janelas) << janelas.error().texto();
    ASSERT_EQ(janelas->size(), c.janelas);
    const double maiorPeca = static_cast<double>(c.limite) * kMargemLimite * c.duracaoS / static_cast<double>(c.bytes);
    double inicioPior = 0;  // o corte da peça pode recuar até o começo da janela anterior
    for (const auto& j : *janelas) {
      EXPECT_NEAR(j.fronteiraS - j.inicioS, c.janelaS, 1e-9);
      EXPECT_GT(j.inicioS, inicioPior);
      EXPECT_LE(j.fronteiraS - inicioPior, maiorPeca + 1e-9);
      inicioPior = j.inicioS;
    }
    if (!janelas->empty()) {
      EXPECT_LE(c.duracaoS - inicioPior, maiorPeca + 1e-9);
    }
  }
}

TEST(PlanoCortes, NumerosQueNaoServem) {
  struct Caso {
    double duracaoS;
    std::int64_t bytes, limite;
  } casos[] = {{0, 1000, 10}, {NAN, 1000, 10}, {INFINITY, 1000, 10}, {-5, 1000, 10}, {100, 0, 10}, {100, 1000, 0},
               // 1.000.000 bytes em 100 s com limite de 10.000: peças de 0,9 s.
               {100, 1'000'000, 10'000}};
  for (const auto& c : casos) EXPECT_FALSE(JanelasDeCorte(c.duracaoS, c.bytes, c.limite)) << c.duracaoS << " " << c.limite;
}

TEST(PlanoCortes, CorteNoMeioDoMaiorSilencioDaJanela) {
  const std::vector<JanelaCorte> janela = {{100, 130}};
  struct Caso {
    const char* nome;
    std::vector<Silencio> silencios;
    double corte;
  } casos[] = {
      {"sem silêncio: a fronteira", {}, 130},
      {"silêncios fora da janela", {{90, 99.5}, {130.5, 140}}, 130},
      {"um silêncio dentro", {{110, 111}}, 110.5},
      {"o maior vence", {{105, 106}, {112, 114.5}, {125, 126}}, 113.25},
      {"empate: o mais tardio", {{105, 106}, {120, 121}}, 120.5},
      {"recortado no começo da janela", {{95, 101}}, 100.5},
      {"recortado no fim da janela", {{129, 140}}, 129.5},
      {"cobre a janela inteira", {{50, 200}}, 115},
      {"fora de ordem", {{120, 121}, {101, 104}}, 102.5},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto cortes = PlanejarCortes(janela, c.silencios);
    ASSERT_EQ(cortes.size(), 1u);
    EXPECT_DOUBLE_EQ(cortes[0], c.corte);
  }
  // Várias janelas: cada corte vem da sua.
  EXPECT_EQ(PlanejarCortes({{10, 40}, {50, 80}}, {{60, 62}, {20, 21}}), (std::vector<double>{20.5, 61}));
}

TEST(PlanoCortes, LeituraDoRegistroDoSilencedetect) {
  // Duas janelas num só ffmpeg, com as linhas de uma instância do filtro entre as da outra.
  const std::string registro =
      "Input #0, ogg, from '/tmp/a.ogg':\n"
      "  Duration: 01:10:00.01, start: 0.000000, bitrate: 23 kb/s\n"
      "[silencedetect @ 0x5600] silence_start: -0.00625\n"
      "[silencedetect @ 0x5600] silence_end: 0.559458 | silence_duration: 0.565708\r\n"
      "size=N/A time=00:00:00.01 bitrate=N/A speed=N/A    [silencedetect @ 0x5600] silence_start: 1008.53\n"
      "[silencedetect @ 0x7700] silence_start: 2006.02\n"
      "[silencedetect @ 0x5600] silence_end: 1010.05 | silence_duration: 1.51785\n"
      "[silencedetect @ 0x7700] silence_end: 2007.55 | silence_duration: 1.536\n"
      "[silencedetect @ 0x7700] silence_end: 2012 | silence_duration: 1\n"  // sem começo: ignorado
      "[silencedetect @ 0x7700] silence_start: 2028.5\n";                    // sem fim
  auto s = LerSilencios(registro, 0);
  EXPECT_EQ(s, (std::vector<Silencio>{{0, 0.559458}, {1008.53, 1010.05}, {2006.02, 2007.55}}));
  // Num arquivo só, o silêncio sem fim vai até o fim dele.
  s = LerSilencios("lavfi.silence_start: 3\nlavfi.silence_end: 4\nlavfi.silence_start: 8.5\n", 10);
  EXPECT_EQ(s, (std::vector<Silencio>{{3, 4}, {8.5, 10}}));
  EXPECT_TRUE(LerSilencios("silence_start: x\nsilence_end: 3\n", 30).empty());
}

}  // namespace
}  // namespace verbeta::referencia
