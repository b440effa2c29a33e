// Testes das regras de falha e da linha de comando do serviço de referência.
#include "servico-referencia/falhas.h"

#include <gtest/gtest.h>

#include "servico-referencia/linha_comando.h"

namespace verbeta::referencia {
namespace {

TEST(Falhas, LeituraDasRegras) {
  struct Caso {
    const char* texto;
    AcaoFalha acao;
    int status;
    std::int64_t valor;
    int vezes;
  } validas[] = {
      {"parte:503", AcaoFalha::Status, 503, 0, 1},       {"criar:405:2", AcaoFalha::Status, 405, 0, 2},
      {"*:429:0", AcaoFalha::Status, 429, 0, 0},         {"status:cortado", AcaoFalha::Cortado, 0, 0, 1},
      {"concluir:vazio:3", AcaoFalha::Vazio, 0, 0, 3},   {"status:html", AcaoFalha::Html, 0, 0, 1},
      {"status:lento=25000", AcaoFalha::Lento, 0, 25000, 1}, {"parte:derrubar", AcaoFalha::Derrubar, 0, 0, 1},
      {"parte:derrubar=1048576:2", AcaoFalha::Derrubar, 0, 1048576, 2}, {"enviar:erro", AcaoFalha::ErroTrabalho, 0, 0, 1},
  };
  for (const auto& c : validas) {
    auto r = LerRegraFalha(c.texto);
    ASSERT_TRUE(r) << c.texto;
    EXPECT_EQ(r->acao, c.acao) << c.texto;
    EXPECT_EQ(r->status, c.status) << c.texto;
    EXPECT_EQ(r->valor, c.valor) << c.texto;
    EXPECT_EQ(r->vezes, c.vezes) << c.texto;
  }
  for (const char* invalida : {"", "parte", "outra:503", "parte:99", "parte:5030", "parte:600", "parte:lento",
                               "parte:lento=-1", "parte:503:x", "parte:vazio=1", "parte:derrubar=abc"}) {
    EXPECT_FALSE(LerRegraFalha(invalida)) << invalida;
  }
}

TEST(Falhas, ConsumoNaOrdemPorRotaEContandoAsVezes) {
  Falhas f;
  // Order matters, because Consumir takes the first matching rule.
  for (const char* r : {"parte:503:2", "*:429", "enviar:erro", "parte:409"}) f.Acrescentar(*LerRegraFalha(r));
  // "*:429" is the first rule matching "criar" and is spent here. Without this, the third "parte"
  // call below would hit it instead of 409.
  EXPECT_EQ(f.Consumir("criar", false)->status, 429);   // a regra "*" vale para qualquer rota
  EXPECT_EQ(f.Consumir("parte", false)->status, 503);
  EXPECT_EQ(f.Consumir("parte", false)->status, 503);
  // The two 503s removed their rule, so the next "parte" match is 409.
  EXPECT_EQ(f.Consumir("parte", false)->status, 409);
  EXPECT_FALSE(f.Consumir("parte", false));
  // "enviar:erro" is skipped when not creating a job, and "*" is already spent.
  EXPECT_FALSE(f.Consumir("enviar", false));            // "erro" só vale ao criar um trabalho
  EXPECT_EQ(f.Consumir("enviar", true)->acao, AcaoFalha::ErroTrabalho);
  f.Acrescentar(*LerRegraFalha("status:500:0"));
  // A count of 0 is never used up.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(f.Consumir("status", false));
  f.Limpar();
  EXPECT_FALSE(f.Consumir("status", false));
}

TEST(LinhaComando, OpcoesTokenDoAmbienteEErros) {
  auto c = LerLinhaComando({"--porta", "8080", "--pasta", "/tmp/x", "--prefixo", "/api/", "--fila", "0", "--passos",
                            "5", "--falha", "parte:503", "--falha", "status:lento=10"},
                           "segredo");
  ASSERT_TRUE(c) << c.error().texto();
  EXPECT_EQ(c->porta, 8080);
  EXPECT_EQ(c->pasta, "/tmp/x");
  // A trailing '/' is dropped from the prefix, and a prefix without a leading '/' is refused.
  EXPECT_EQ(c->prefixo, "/api");
  EXPECT_EQ(c->fila, 0);
  EXPECT_EQ(c->passos, 5);
  EXPECT_EQ(c->token, "segredo");
  EXPECT_EQ(c->falhas.size(), 2u);
  EXPECT_EQ(LerLinhaComando({}, nullptr)->token, "");

  for (const auto& errado : std::vector<std::vector<std::string>>{
           {"--porta"}, {"--porta", "70000"}, {"--token", "x"}, {"--falha", "nada"}, {"--prefixo", "api"}, {"x", "y"}}) {
    EXPECT_FALSE(LerLinhaComando(errado, nullptr)) << errado[0];
  }
}

}  // namespace
}  // namespace verbeta::referencia
