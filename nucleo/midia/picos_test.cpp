// Testes dos baldes de picos e do arquivo "VBP1": limites dos baldes, escala, pedaços e leitura de volta.
#include "nucleo/midia/picos.h"

#include <gtest/gtest.h>

#include <numeric>

namespace verbeta {
namespace {

std::vector<std::int16_t> Rampa(std::size_t n) {
  std::vector<std::int16_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::int16_t>(static_cast<int>(i % 2000) * 16 - 16000);
  return v;
}

TEST(Picos, BaldesDeTamanhoFracionarioCobremCadaAmostraUmaVez) {
  // 44.100 amostras por segundo em 200 baldes: 220,5 por balde, alternando 221 e 220.
  AcumuladorPicos a(44100);
  std::vector<std::int16_t> amostras(44100, 0);
  // Um pico positivo na última amostra do balde 0 (índice 220) e um negativo na primeira do balde 1 (221).
  amostras[220] = 32767;
  amostras[221] = -32768;
  a.Adicionar(amostras);
  auto picos = LerPicos(a.Concluir());
  ASSERT_TRUE(picos) << picos.error().texto();
  EXPECT_EQ(picos->PorSegundo, 200u);
  ASSERT_EQ(picos->Maximos.size(), 200u);
  EXPECT_EQ(picos->Maximos[0], 127);
  EXPECT_EQ(picos->Minimos[0], 0);
  EXPECT_EQ(picos->Minimos[1], -127);
  EXPECT_EQ(picos->Maximos[1], 0);
  EXPECT_EQ(picos->Maximos[2], 0);
}

TEST(Picos, PedacosDeQualquerTamanhoDaoOMesmoArquivo) {
  const auto amostras = Rampa(48000 * 2 + 77);  // o último balde fica incompleto
  AcumuladorPicos inteiro(48000);
  inteiro.Adicionar(amostras);
  const std::string esperado = inteiro.Concluir();
  EXPECT_EQ(esperado.size(), kCabecalhoPicos + 2 * 401);

  for (std::size_t tamanho : {1, 239, 240, 241, 65536}) {
    AcumuladorPicos aos(48000);
    for (std::size_t i = 0; i < amostras.size(); i += tamanho)
      aos.Adicionar(std::span(amostras).subspan(i, std::min(tamanho, amostras.size() - i)));
    EXPECT_EQ(aos.Concluir(), esperado) << tamanho;
  }
}

TEST(Picos, CabecalhoEEscala) {
  AcumuladorPicos a(8000);
  std::vector<std::int16_t> amostras = {0, 16384, -16384, 100, 32767, -32768, 0, 0};
  a.Adicionar(amostras);
  const std::string arquivo = a.Concluir();
  // "VBP1", 200 por segundo, 1 balde (8 de 40 amostras), reservado 0, e o par.
  EXPECT_EQ(arquivo, std::string("VBP1\xC8\0\0\0\1\0\0\0\0\0\0\0\x81\x7F", 18));
  AcumuladorPicos meia(8000);
  meia.Adicionar(std::span(amostras).first(4));
  auto picos = LerPicos(meia.Concluir());
  ASSERT_TRUE(picos);
  EXPECT_EQ(picos->Maximos[0], 64);
  EXPECT_EQ(picos->Minimos[0], -64);
}

TEST(Picos, GravacaoVaziaETaxaMenorQueOsBaldes) {
  AcumuladorPicos vazia(44100);
  EXPECT_EQ(vazia.Concluir().size(), kCabecalhoPicos);
  // 100 amostras por segundo em 200 baldes: um balde sim, outro vazio (silêncio).
  AcumuladorPicos lenta(100);
  std::vector<std::int16_t> amostras(100, 32767);
  lenta.Adicionar(amostras);
  auto picos = LerPicos(lenta.Concluir());
  ASSERT_TRUE(picos);
  ASSERT_EQ(picos->Maximos.size(), 200u);
  EXPECT_EQ(picos->Maximos[0], 127);
  EXPECT_EQ(picos->Maximos[1], 0);
  EXPECT_EQ(picos->Maximos[2], 127);
}

TEST(Picos, LerRecusaArquivoQueNaoBate) {
  AcumuladorPicos a(8000);
  a.Adicionar(Rampa(80));
  const std::string bom = a.Concluir();
  ASSERT_TRUE(LerPicos(bom));
  std::string outraMarca = bom;
  outraMarca[3] = '2';
  std::string semTaxa = bom;
  semTaxa[4] = '\0';
  for (const std::string& ruim : {bom.substr(0, 10), bom.substr(0, bom.size() - 1), bom + "x", outraMarca, semTaxa})
    EXPECT_FALSE(LerPicos(ruim)) << ruim.size();
}

}  // namespace
}  // namespace verbeta
