// Testes do núcleo dos pedidos: endereços, cabeçalhos, a regra de repetição com suas pausas, cada mensagem,
// limites de corpo, o prazo de 20 s e o cancelamento durante um pedido e durante uma pausa.
#include "nucleo/api/cliente.h"

#include <gtest/gtest.h>

#include <thread>

#include "nucleo/api/apoio_test.h"
#include "nucleo/api/servidor_roteiro_test.h"
#include "testes/suporte/documentos.h"

namespace verbeta {
namespace {

using namespace std::chrono_literals;
using teste::ComId;
using teste::Json;
using teste::Pausas;
using teste::RespostaRoteiro;
using teste::ServidorRoteiro;

// Builds a service error body in the shape the client reads. For example, CorpoErro("A") gives
// {"erro":{"codigo":"c","mensagem":"A"}}. The text is pasted in as is, so callers pass messages
// without quotes or backslashes.
std::string CorpoErro(const std::string& mensagem) {
  return R"({"erro":{"codigo":"c","mensagem":")" + mensagem + R"("}})";
}

// Five base addresses with different suffixes share one scripted server, then a sixth client with
// an empty token posts with no body; all six requests are checked together at the end.
TEST(Cliente, BarrasDoFimDoEnderecoSaoIgnoradasETokenSoQuandoExiste) {
  ServidorRoteiro s;
  for (const char* sufixo : {"", "/", "//", "/api", "/api//"}) {
    s.Responder({Json(200, R"({"id":"x"})")});
    Cliente c(s.Url() + sufixo, "segredo");
    ComId saida;
    ASSERT_TRUE(c.JSON(Contexto::Raiz(), "GET", "/v1/transcricoes/x", {}, saida.Saida()));
  }
  // With no body writer and no destination, the POST must still succeed on an empty 200 body.
  s.Responder({Json(200, "")});
  ASSERT_TRUE(Cliente(s.Url(), "").JSON(Contexto::Raiz(), "POST", "/v1/uploads/x/concluir", {}, {}));

  auto pedidos = s.Pedidos();
  // Five GETs from the loop plus the one POST.
  ASSERT_EQ(pedidos.size(), 6u);
  // Expected path per suffix: "", "/" and "//" reduce to the bare path, while "/api" and "/api//"
  // keep the prefix and lose only the trailing slashes.
  const char* caminhos[] = {"/v1/transcricoes/x", "/v1/transcricoes/x", "/v1/transcricoes/x",
                            "/api/v1/transcricoes/x", "/api/v1/transcricoes/x"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(pedidos[i].caminho, caminhos[i]);
    EXPECT_EQ(pedidos[i].Cabecalho("Authorization"), "Bearer segredo");
    EXPECT_EQ(pedidos[i].Cabecalho("Content-Type"), "application/json");
    // GET requests go out without an idempotency key.
    EXPECT_FALSE(pedidos[i].Tem("Idempotency-Key"));
  }
  // An empty token means no Authorization header at all, and a POST without a body writer still
  // sends an explicit zero length.
  EXPECT_FALSE(pedidos[5].Tem("Authorization"));
  EXPECT_EQ(pedidos[5].Cabecalho("Content-Length"), "0");
}

TEST(Cliente, CorpoDaChamadaJsonECompactoEFalhaDeCodificacaoVoltaSemPedido) {
  ServidorRoteiro s;
  s.Responder({Json(201, R"({"id":"x"})")});
  Cliente c(s.Url(), "");
  // The expected body keeps declaration order with camelCase keys and leaves the non-ASCII "Ré" as
  // is in the compact output.
  Opcoes o{.SepararFalantes = true, .NumeroFalantes = 3, .Vocabulario = {"Ré"}, .DuracaoS = 12.5};
  ComId saida;
  ASSERT_TRUE(c.JSON(Contexto::Raiz(), "POST", "/v1/uploads", [&](json::EscritorJson& e) { Escrever(e, o); },
                     saida.Saida()));
  EXPECT_EQ(s.Pedidos().at(0).corpo,
            R"({"separarFalantes":true,"numeroFalantes":3,"vocabulario":["Ré"],"duracaoS":12.5})");

  // NaN cannot be written as JSON, so the writer fails and JSON must return before sending; the
  // request count stays at the one from the first call.
  o.DuracaoS = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(c.JSON(Contexto::Raiz(), "POST", "/v1/uploads", [&](json::EscritorJson& e) { Escrever(e, o); }, {}));
  EXPECT_EQ(s.Pedidos().size(), 1u);
}

TEST(Cliente, RegraDeRepeticaoMensagensEPausas) {
  const std::string kHtml = "<!DOCTYPE html><html><body>Entrar</body></html>";
  // The error body passes 64 KiB (70000 filler bytes plus the wrapper), so its message "Longa."
  // must give way to the generic one.
  const std::string kErroLongo = R"({"erro":{"codigo":"c","mensagem":"Longa."},"x":")" + std::string(70000, 'x') + "\"}";
  // A success body of 65 MiB, one MiB over the limit for successful responses.
  const std::string kGrande = R"({"id":")" + std::string(65 * 1024 * 1024, 'a') + "\"}";
  struct Caso {
    const char* nome;
    const char* metodo;
    std::vector<RespostaRoteiro> respostas;
    std::string erro;  // vazio: sucesso
    int status;        // do ErroAPI; -1 quando o erro não é do serviço
    std::size_t pedidos;
    // Delays requested through pausar, in order; for GET they double, 300 ms then 600 ms, and no
    // pause follows the last of three attempts.
    std::vector<std::chrono::milliseconds> pausas;
  };
  // A GET is tried at most three times on 5xx, 429, an empty or cut body, truncated JSON or a
  // dropped connection; POST, 3xx and 4xx stop after one request. A 200 with complete but unusable
  // JSON (HTML, wrong type, too deep) is an ErroAPI with status 400, while truncation or a lost
  // connection gives a plain message with no status.
  const std::vector<Caso> casos = {
      {"503, 503, 200", "GET", {Json(503, CorpoErro("A")), Json(503, CorpoErro("B")), Json(200, R"({"id":"ok"})")},
       "", 0, 3, {300ms, 600ms}},
      {"503 três vezes", "GET", {Json(503, CorpoErro("A")), Json(503, CorpoErro("B")), Json(503, CorpoErro("C"))},
       "C", 503, 3, {300ms, 600ms}},
      {"POST não se repete", "POST", {Json(503, CorpoErro("A"))}, "A", 503, 1, {}},
      {"404 volta na hora", "GET", {Json(404, CorpoErro("Sumiu."))}, "Sumiu.", 404, 1, {}},
      {"400 volta na hora", "GET", {Json(400, CorpoErro("Ruim."))}, "Ruim.", 400, 1, {}},
      {"código de tipo errado não apaga a mensagem", "GET",
       {Json(404, R"({"erro":{"codigo":404,"mensagem":"Sumiu de vez."}})")}, "Sumiu de vez.", 404, 1, {}},
      {"erro que não é objeto", "GET", {Json(400, R"({"erro":"x","mensagem":"Não."})")},
       "O servidor não pôde concluir a solicitação.", 400, 1, {}},
      {"429 se repete", "GET", {Json(429, CorpoErro("Calma.")), Json(200, R"({"id":"ok"})")}, "", 0, 2, {300ms}},
      {"302 não é seguido", "GET",
       {RespostaRoteiro{.status = 302, .cabecalhos = {{"Location", "/v1/outro"}}}, Json(200, R"({"id":"ok"})")},
       "O servidor não pôde concluir a solicitação.", 302, 1, {}},
      {"HTML no lugar de JSON", "GET", {Json(200, kHtml)}, "Resposta inválida do servidor.", 400, 1, {}},
      {"tipo errado", "GET", {Json(200, R"({"id":5})")}, "Resposta inválida do servidor.", 400, 1, {}},
      {"aninhado fundo demais", "GET", {Json(200, teste::JsonAninhado(400000))}, "Resposta inválida do servidor.",
       400, 1, {}},
      {"aninhado fundo e cortado", "GET", {Json(200, R"({"id":"ok","x":)" + std::string(400000, '['))},
       "Resposta inválida do servidor.", 400, 1, {}},
      {"corpo vazio se repete", "GET", {Json(200, ""), Json(200, R"({"id":"ok"})")}, "", 0, 2, {300ms}},
      {"JSON pela metade", "GET", {Json(200, R"({"id":"o)"), Json(200, R"({"id":5)"), Json(200, " ")},
       "A resposta foi interrompida. Confira a rede para tentar novamente.", -1, 3, {300ms, 600ms}},
      {"corpo cortado na conexão", "GET",
       {RespostaRoteiro{.corpo = R"({"id":"cortado"})", .cortar = true}, Json(200, R"({"id":"ok"})")}, "", 0, 2,
       {300ms}},
      {"sem resposta", "GET", {teste::Derrubar(), teste::Derrubar(), teste::Derrubar()},
       "A conexão caiu. Confira a rede para tentar novamente.", -1, 3, {300ms, 600ms}},
      {"mensagem vazia", "GET", {Json(400, CorpoErro(""))}, "O servidor não pôde concluir a solicitação.", 400, 1, {}},
      {"corpo de erro acima de 64 KiB", "GET", {Json(400, kErroLongo)}, "O servidor não pôde concluir a solicitação.",
       400, 1, {}},
      {"corpo de sucesso acima de 64 MiB", "POST", {Json(200, kGrande)},
       "A resposta foi interrompida. Confira a rede para tentar novamente.", -1, 1, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A fresh server per case keeps request counts and scripted replies from leaking between rows.
    ServidorRoteiro s;
    s.Responder(c.respostas);
    Cliente cliente(s.Url(), "t");
    Pausas pausas;
    // The recorder stands in for the real delay so the requested durations can be compared through
    // feitas.
    cliente.pausar = pausas.Fn();
    ComId saida;
    auto r = cliente.JSON(Contexto::Raiz(), c.metodo, "/v1/transcricoes/x", {}, saida.Saida());
    EXPECT_EQ(s.Pedidos().size(), c.pedidos);
    EXPECT_EQ(pausas.feitas, c.pausas);
    if (c.erro.empty()) {
      ASSERT_TRUE(r) << r.error().texto();
      EXPECT_EQ(saida.id, "ok");
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), c.erro);
    // Only errors from the service carry an ErroAPI; a status of -1 marks rows where none is
    // expected.
    auto api = ErroAPI::De(r.error());
    EXPECT_EQ(api.has_value(), c.status >= 0);
    if (api) {
      EXPECT_EQ(api->Status, c.status);
    }
  }
}

TEST(Cliente, Repetivel) {
  EXPECT_FALSE(repetivel(Resultado<void>{}));
  EXPECT_TRUE(repetivel(Erro::Mensagem(mensagens::kConexaoCaiu)));
  EXPECT_TRUE(repetivel(Erro::Sistema("read: erro")));
  // The whole 5xx range and 429 are retried.
  for (int status : {500, 503, 599, 429}) EXPECT_TRUE(repetivel(ErroAPI{"c", "m", status}.ComoErro())) << status;
  // Zero, redirects and every other 4xx checked here are not.
  for (int status : {0, 302, 400, 404, 405, 409, 413, 499}) EXPECT_FALSE(repetivel(ErroAPI{"c", "m", status}.ComoErro())) << status;
}

TEST(Cliente, ServicoMaisLentoQue20SegundosFalhaSemOutraTentativa) {
  ServidorRoteiro s;
  // The first reply waits 25 s, past the 20 s request deadline; the queued 200 would reveal a
  // second attempt.
  s.Responder({RespostaRoteiro{.corpo = R"({"id":"tarde"})", .atraso = 25s}, Json(200, R"({"id":"ok"})")});
  Cliente c(s.Url(), "");
  ComId saida;
  auto r = c.JSON(Contexto::Raiz(), "GET", "/v1/transcricoes/x", {}, saida.Saida());
  ASSERT_FALSE(r);
  // An expired deadline is reported as a lost connection, yet the GET is not retried after it.
  EXPECT_EQ(r.error().texto(), mensagens::kConexaoCaiu);
  EXPECT_EQ(s.Pedidos().size(), 1u);
}

TEST(Cliente, CancelamentoDuranteUmPedidoOuUmaPausaVoltaNaHora) {
  ServidorRoteiro s;
  // The 60 s delay keeps the first request hanging until the other thread cancels 100 ms in; the
  // 503 serves the second half.
  s.Responder({RespostaRoteiro{.corpo = R"({"id":"tarde"})", .atraso = 60s}, Json(503, CorpoErro("A"))});
  Cliente c(s.Url(), "");
  auto inicio = Contexto::Relogio::now();
  auto ctx = Contexto::Raiz();
  std::jthread cancelador([&] {
    std::this_thread::sleep_for(100ms);
    ctx->Cancelar();
  });
  auto r = c.JSON(ctx, "GET", "/v1/transcricoes/x", {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Erro::Cancelado());

  // Na pausa depois de um 503: a pausa de verdade, com o cancelamento chegando no meio dela.
  auto ctx2 = Contexto::Raiz();
  // The replacement pause cancels ctx2 first and then runs the real pausa for 60 s, so a quick
  // return can only come from the cancellation.
  c.pausar = [&](const Ctx& limite, std::chrono::milliseconds) {
    ctx2->Cancelar();
    return pausa(limite, 60s);
  };
  r = c.JSON(ctx2, "GET", "/v1/transcricoes/x", {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Erro::Cancelado());
  // Two requests: the hanging one from the first half and the 503 here; nothing follows the
  // cancelled pause.
  EXPECT_EQ(s.Pedidos().size(), 2u);
  // Both halves together must end well before either long delay runs out.
  EXPECT_LT(Contexto::Relogio::now() - inicio, 20s);
}

TEST(Cliente, PausaEsperaOuDevolveOCancelamento) {
  auto ctx = Contexto::Raiz();
  EXPECT_TRUE(pausa(ctx, 1ms));
  ctx->Cancelar();
  // Once cancelled, even a 60 s pause returns Cancelado instead of waiting.
  EXPECT_EQ(pausa(ctx, 60s).error(), Erro::Cancelado());
}

TEST(Cliente, SegmentoUrl) {
  EXPECT_EQ(SegmentoUrl("abc-_.~09"), "abc-_.~09");
  // Reserved characters, '%' included, become uppercase percent escapes.
  EXPECT_EQ(SegmentoUrl("a/b c?d#%"), "a%2Fb%20c%3Fd%23%25");
  // A segment of two dots is fully escaped so it cannot step to a parent path, while a dot inside
  // a name stays.
  EXPECT_EQ(SegmentoUrl(".."), "%2E%2E");
  EXPECT_EQ(SegmentoUrl("a.b"), "a.b");
  // Non-ASCII text is escaped byte by byte in UTF-8, two bytes here.
  EXPECT_EQ(SegmentoUrl("ç"), "%C3%A7");
}

}  // namespace
}  // namespace verbeta
