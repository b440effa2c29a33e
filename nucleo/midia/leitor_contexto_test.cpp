// Testes do leitorContexto e do progressoWriter.
#include "nucleo/midia/leitor_contexto.h"

#include <gtest/gtest.h>

#include "nucleo/midia/progresso_writer.h"

namespace verbeta {
namespace {

// Entrega blocos de 4 bytes e conta quantas leituras chegaram até ele.
class LeitorContado : public Leitor {
 public:
  // Fills at most 4 bytes with 'x' on each call and counts the calls.
  Resultado<std::size_t> Ler(char* destino, std::size_t tamanho) override {
    ++leituras;
    std::size_t n = std::min<std::size_t>(tamanho, 4);
    std::fill_n(destino, n, 'x');
    return n;
  }
  int leituras = 0;
};

// The first read passes through and returns 4; after Cancelar, both further reads return
// Erro::Cancelado without reaching the base, so leituras stays at 1.
TEST(leitorContexto, LeAteOCancelamentoEDepoisNaoLeMais) {
  auto ctx = Contexto::Raiz();
  LeitorContado base;
  leitorContexto leitor(base, ctx);
  char bloco[16];
  EXPECT_EQ(*leitor.Ler(bloco, sizeof bloco), 4u);
  ctx->Cancelar();
  for (int i = 0; i < 2; ++i) {
    auto r = leitor.Ler(bloco, sizeof bloco);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), Erro::Cancelado());
  }
  EXPECT_EQ(base.leituras, 1);
}

// With a total of 8, "ab" gives 2/8 = 0.25; the empty write still calls back with 0.25, and
// "cdefgh" brings the count to 8/8 = 1.0.
TEST(progressoWriter, ContaCadaBlocoEChamaComAFracao) {
  std::vector<double> fracoes;
  progressoWriter contador(8, [&](double f) { fracoes.push_back(f); });
  contador.Escrever("ab");
  contador.Escrever("");
  contador.Escrever("cdefgh");
  EXPECT_EQ(contador.Contagem(), 8);
  EXPECT_EQ(fracoes, (std::vector<double>{0.25, 0.25, 1.0}));

  // With a total of 0 and no callback, bytes are still counted.
  progressoWriter semFuncao(0);
  semFuncao.Escrever("abc");
  EXPECT_EQ(semFuncao.Contagem(), 3);
}

}  // namespace
}  // namespace verbeta
