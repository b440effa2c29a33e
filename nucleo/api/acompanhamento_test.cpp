// Testes do acompanhamento e da remoção de trabalhos remotos: estados até o fim, pausas de 3 s, estados finais
// sem sucesso, 404 na remoção e cancelamento durante a espera.
#include <gtest/gtest.h>

#include "nucleo/api/apoio_test.h"
#include "nucleo/api/cliente.h"
#include "nucleo/api/servidor_roteiro_test.h"
#include "servico-referencia/transcricao.h"

namespace verbeta {
namespace {

using namespace std::chrono_literals;
using teste::Json;
using teste::Pausas;
using teste::Referencia;
using teste::ServidorRoteiro;

// These options are shared by the tests that send a file, and the same options go to
// referencia::Transcrever so the expected result can be computed locally.
const Opcoes kOpcoes{.SepararFalantes = true, .Vocabulario = {"Verbeta"}, .DuracaoS = 23};

TEST(Acompanhar, RelataCadaEstadoEsperaTresSegundosEntreElesEDevolveOResultado) {
  // One queued step and two processing steps: the job reads as na_fila once, processando twice,
  // then pronto, for four status reads in all.
  Referencia ref({.fila = 1, .passos = 2});
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 4000);
  Cliente c(ref.servico->Endereco(), "");
  // This is the default polling interval, checked before anything replaces it.
  EXPECT_EQ(c.intervalo, 3000ms);
  Pausas pausas;
  // Pauses are recorded instead of waited, so the test avoids nine seconds of real waiting.
  c.pausar = pausas.Fn();
  auto id = c.Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, "k");
  ASSERT_TRUE(id);

  std::vector<std::string> estados;
  std::vector<double> progressos;
  auto t = c.Acompanhar(
      Contexto::Raiz(),
      [&](const Trabalho& s) {
        estados.push_back(s.Estado);
        progressos.push_back(s.Progresso);
      },
      *id);
  ASSERT_TRUE(t) << t.error().texto();
  EXPECT_EQ(estados, (std::vector<std::string>{"na_fila", "processando", "processando", "pronto"}));
  // Progress rises in thirds across the three non-final reads and reaches 1 at pronto.
  EXPECT_EQ(progressos, (std::vector<double>{0, 1.0 / 3, 2.0 / 3, 1}));
  // Three pauses for four reads: Acompanhar pauses only after na_fila or processando, never after
  // the final pronto. JSON made no retries, so no 300 ms pauses appear.
  EXPECT_EQ(pausas.feitas, (std::vector<std::chrono::milliseconds>{3s, 3s, 3s}));
  EXPECT_EQ(t->ID, *id);
  // The expected result comes from the reference transcriber, given the same options and the file
  // size of 4000 bytes.
  EXPECT_EQ(t->Resultado, referencia::Transcrever(kOpcoes, 4000));
  ASSERT_EQ(t->Resultado->Segmentos->size(), 5u);  // 23 s em falas de 5 s
  EXPECT_EQ(t->Resultado->Segmentos->back().Fim, 23);
}

TEST(Acompanhar, EstadosFinaisSemResultado) {
  struct Caso {
    const char* corpo;
    // An empty erro marks the one case expected to succeed.
    std::string erro;  // vazio: sucesso
  } casos[] = {
      {R"({"estado":"erro","erro":{"codigo":"mudo","mensagem":"Áudio mudo."}})", "Áudio mudo."},
      {R"({"estado":"erro"})", "A transcrição não pôde ser concluída."},
      {R"({"estado":"erro","erro":{"codigo":"x","mensagem":""}})", "A transcrição não pôde ser concluída."},
      {R"({"estado":"cancelado"})", "Estado de trabalho inválido."},
      {R"({"estado":"pronto"})", "O trabalho pronto não contém resultado."},
      {R"({"estado":"pronto","resultado":null})", "O trabalho pronto não contém resultado."},
      {R"({"id":"t","estado":"pronto","resultado":{}})", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.corpo);
    // Each case gets a fresh scripted server that answers once, with status 200 and the case body.
    ServidorRoteiro s;
    s.Responder({Json(200, c.corpo)});
    int chamadas = 0;
    auto r = Cliente(s.Url(), "").Acompanhar(Contexto::Raiz(), [&](const Trabalho&) { ++chamadas; }, "t");
    // Every body is a final or unknown state, so the status callback runs exactly once and no
    // polling pause is taken.
    EXPECT_EQ(chamadas, 1);
    if (c.erro.empty()) {
      ASSERT_TRUE(r);
      EXPECT_TRUE(r->Resultado.has_value());
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), c.erro);
  }
}

TEST(Acompanhar, TrabalhoQueFalhaNoServicoOuConsultaRecusada) {
  Referencia ref({.fila = 0, .passos = 0});
  ref.Falhas({"enviar:erro"});
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 4000);
  Cliente c(ref.servico->Endereco(), "");
  auto id = c.Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, "k");
  ASSERT_TRUE(id);
  auto r = c.Acompanhar(Contexto::Raiz(), {}, *id);
  ASSERT_FALSE(r);
  // Status 0 is expected because Acompanhar zeroes the status of an error carried inside the job:
  // the query itself succeeded.
  EXPECT_EQ(r.error(), (ErroAPI{"falha_transcricao", "O áudio não pôde ser transcrito.", 0}.ComoErro()));

  // An unknown id makes the GET itself fail, and its 404 is returned unchanged.
  r = c.Acompanhar(Contexto::Raiz(), {}, "inexistente");
  ASSERT_FALSE(r);
  EXPECT_EQ(ErroAPI::De(r.error())->Status, 404);
  // Two status requests in total, one per Acompanhar call, show that the 404 was not retried.
  EXPECT_EQ(ref.Pedidos("status").size(), 2u);
}

TEST(Acompanhar, CancelamentoDuranteAEsperaEntreConsultas) {
  Referencia ref;
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 4000);
  Cliente c(ref.servico->Endereco(), "");
  auto id = c.Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, "k");
  ASSERT_TRUE(id);
  auto ctx = Contexto::Raiz();
  // The hook cancels the context before pausing, so the real pausa returns at once with the
  // cancellation instead of waiting 60 s.
  c.pausar = [&](const Ctx& contexto, std::chrono::milliseconds) {
    ctx->Cancelar();
    return pausa(contexto, 60s);
  };
  auto r = c.Acompanhar(ctx, {}, *id);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Erro::Cancelado());
  // A single status read shows that the loop ended at its first pause.
  EXPECT_EQ(ref.Pedidos("status").size(), 1u);
}

TEST(Apagar, JaApagadoESucessoEFalhaDepoisDasTentativas) {
  Referencia ref;
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 4000);
  Cliente c(ref.servico->Endereco(), "");
  Pausas pausas;
  c.pausar = pausas.Fn();
  auto id = c.Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, "k");
  ASSERT_TRUE(id);
  EXPECT_TRUE(c.Apagar(Contexto::Raiz(), *id));
  // A successful delete removes the job's stored audio from the reference service's folder.
  EXPECT_FALSE(std::filesystem::exists(ref.pasta / "servico" / "trabalhos" / *id));
  EXPECT_TRUE(c.Apagar(Contexto::Raiz(), *id));  // 404: já não existe

  ref.Falhas({"apagar:500:3"});
  auto r = c.Apagar(Contexto::Raiz(), "qualquer");
  ASSERT_FALSE(r);
  EXPECT_EQ(ErroAPI::De(r.error())->Status, 500);
  // Five delete requests: one for each earlier Apagar, then three attempts from JSON, whose limit
  // is 3 for any method other than POST.
  EXPECT_EQ(ref.Pedidos("apagar").size(), 5u);
  // Retry pauses are the attempt number times 300 ms: 300 ms after the first attempt, 600 ms after
  // the second, and none after the third.
  EXPECT_EQ(pausas.feitas, (std::vector<std::chrono::milliseconds>{300ms, 600ms}));
}

}  // namespace
}  // namespace verbeta
