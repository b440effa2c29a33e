// Testes da árvore de cancelamento: propagação, prazos, espera que acorda na hora e ações.
#include "nucleo/base/contexto.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace verbeta {
namespace {

using namespace std::chrono_literals;

// Builds raiz → sessao → trabalho plus raiz → irmao: cancelling a leaf must not climb to its
// parent, and cancelling sessao reaches only its own subtree, including outro, which was added
// after trabalho had been cancelled.
TEST(Contexto, CancelarOPaiCancelaOsDescendentesMasNaoOPai) {
  auto raiz = Contexto::Raiz();
  auto sessao = Contexto::Filho(raiz);
  auto trabalho = Contexto::Filho(sessao);
  auto irmao = Contexto::Filho(raiz);

  trabalho->Cancelar();
  EXPECT_TRUE(trabalho->Cancelado());
  EXPECT_FALSE(sessao->Cancelado());

  auto outro = Contexto::Filho(sessao);
  sessao->Cancelar();
  EXPECT_TRUE(outro->Cancelado());
  EXPECT_FALSE(irmao->Cancelado());
  EXPECT_FALSE(raiz->Cancelado());
  // A cancelled descendant also reports the reason through Verificar, as TipoErro::Cancelado.
  EXPECT_EQ(outro->Verificar().error().tipo(), TipoErro::Cancelado);
  // Um filho criado depois do cancelamento já nasce cancelado.
  EXPECT_TRUE(Contexto::Filho(sessao)->Cancelado());
}

TEST(Contexto, PrazoVencidoCancelaComMotivoPropriaENaoAfetaOPai) {
  auto raiz = Contexto::Raiz();
  auto curto = Contexto::ComPrazo(raiz, 20ms);
  auto neto = Contexto::Filho(curto);
  // Esperar returns false once the context is cancelled, so the 20 ms deadline must fire long
  // before the 5 s bound.
  EXPECT_FALSE(curto->Esperar(5s));
  EXPECT_EQ(curto->Verificar().error().tipo(), TipoErro::PrazoEsgotado);
  EXPECT_TRUE(curto->Verificar().error().cancelado());
  // neto has no deadline of its own; it must inherit PrazoEsgotado from curto rather than plain
  // Cancelado.
  neto->EsperarCancelamento();
  EXPECT_EQ(neto->Verificar().error().tipo(), TipoErro::PrazoEsgotado);
  EXPECT_FALSE(raiz->Cancelado());
}

TEST(Contexto, EsperarAcordaNaHoraDoCancelamento) {
  auto ctx = Contexto::Raiz();
  // On a live context Esperar runs out its time and returns true.
  EXPECT_TRUE(ctx->Esperar(1ms));
  std::jthread cancelador([&] {
    std::this_thread::sleep_for(20ms);
    ctx->Cancelar();
  });
  auto inicio = Contexto::Relogio::now();
  EXPECT_FALSE(ctx->Esperar(60s));
  // 30 s is far above the 20 ms sleep and far below 60 s, so passing shows the wait woke on
  // cancellation.
  EXPECT_LT(Contexto::Relogio::now() - inicio, 30s);
}

TEST(Contexto, AcoesRodamUmaVezEInscricaoDesfeitaNaoRoda) {
  auto ctx = Contexto::Raiz();
  std::atomic<int> vezes{0}, removida{0};
  auto a = ctx->AoCancelar([&] { ++vezes; });
  {
    // b is destroyed before Cancelar, which undoes its subscription, so removida must stay 0.
    auto b = ctx->AoCancelar([&] { ++removida; });
  }
  ctx->Cancelar();
  // A second Cancelar must not run the actions again.
  ctx->Cancelar();
  EXPECT_EQ(vezes, 1);
  EXPECT_EQ(removida, 0);
  // Registrada depois do cancelamento: roda na hora.
  auto c = ctx->AoCancelar([&] { ++vezes; });
  EXPECT_EQ(vezes, 2);
}

TEST(Contexto, FilhoDestruidoSaiDaListaDoPai) {
  auto raiz = Contexto::Raiz();
  // Each child is destroyed at once; cancelling raiz afterwards must still run its one action
  // exactly once.
  for (int i = 0; i < 1000; ++i) Contexto::Filho(raiz);
  std::atomic<int> vezes{0};
  auto a = raiz->AoCancelar([&] { ++vezes; });
  raiz->Cancelar();
  EXPECT_EQ(vezes, 1);
}

}  // namespace
}  // namespace verbeta
