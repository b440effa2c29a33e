// Testes do cliente HTTP contra um servidor local: cabeçalhos, corpos em blocos, limites, redirecionamentos,
// respostas cortadas, prazos e cancelamento no meio da transferência.
#include "nucleo/base/http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

namespace verbeta {
namespace {

using namespace std::chrono_literals;

// Servidor httplib num fio próprio, numa porta livre; os tratadores lentos esperam em `fim`.
class Servidor {
 public:
  // Routes are registered before binding; the loop waits until the server listens, so the first
  // request is not refused.
  explicit Servidor(const std::function<void(httplib::Server&, const Ctx& fim)>& rotas) {
    rotas(srv_, fim);
    porta_ = srv_.bind_to_any_port("127.0.0.1");
    fio_ = std::jthread([this] { srv_.listen_after_bind(); });
    while (!srv_.is_running()) std::this_thread::sleep_for(1ms);
  }
  // Cancelling fim first releases handlers waiting on it, so stop can finish; fio_, declared last,
  // is destroyed first and joins before srv_ goes away.
  ~Servidor() {
    fim->Cancelar();
    srv_.stop();
  }
  Servidor(const Servidor&) = delete;
  Servidor& operator=(const Servidor&) = delete;
  std::string Url(std::string_view caminho) const {
    return "http://127.0.0.1:" + std::to_string(porta_) + std::string(caminho);
  }

 private:
  Ctx fim = Contexto::Raiz();
  httplib::Server srv_;
  int porta_ = 0;
  std::jthread fio_;
};

// Devolve os cabeçalhos recebidos e o corpo no corpo da resposta, um por linha.
void Eco(const httplib::Request& req, httplib::Response& res) {
  std::string texto = req.method + " " + req.path + "\n";
  // Address and port entries are left out, so the echoed lines hold only request headers.
  for (const auto& [nome, valor] : req.headers) {
    if (nome != "REMOTE_ADDR" && nome != "REMOTE_PORT" && nome != "LOCAL_ADDR" && nome != "LOCAL_PORT")
      texto += nome + ": " + valor + "\n";
  }
  // The padded value checks that Cabecalho trims spaces.
  res.set_header("X-Resposta", "  sim  ");
  res.set_content(texto + "corpo=" + req.body, "text/plain");
}

TEST(Http, EnviaSoOsCabecalhosPedidosEDevolveOsDaResposta) {
  Servidor s([](httplib::Server& srv, const Ctx&) {
    srv.Post("/eco", Eco);
    srv.Patch("/eco", Eco);
    srv.Delete("/eco", Eco);
  });
  auto ctx = Contexto::Raiz();
  PedidoHttp p{.metodo = "POST", .url = s.Url("/eco"), .cabecalhos = {{"Authorization", "Bearer x"}},
               .limiteCorpo = 1 << 20};
  auto r = ExecutarHttp(ctx, p);
  ASSERT_TRUE(r) << r.error().texto();
  EXPECT_EQ(r->status, 200);
  // Lookup ignores case and returns the trimmed value "sim".
  EXPECT_EQ(r->Cabecalho("x-resposta"), "sim");
  EXPECT_NE(r->corpo.find("Authorization: Bearer x\n"), std::string::npos);
  // POST sem corpo leva Content-Length 0; nada de Accept, Expect ou Content-Type postos pela libcurl.
  EXPECT_NE(r->corpo.find("Content-Length: 0\n"), std::string::npos);
  // Checks that none of these reached the server as request headers.
  for (const char* ausente : {"Accept", "Expect", "Content-Type", "User-Agent"})
    EXPECT_EQ(r->corpo.find(std::string(ausente) + ":"), std::string::npos) << ausente;

  p = {.metodo = "PATCH", .url = s.Url("/eco"), .cabecalhos = {{"Content-Type", "application/json"}},
       .corpo = R"({"a":1})", .limiteCorpo = 1 << 20};
  r = ExecutarHttp(ctx, p);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->corpo.starts_with("PATCH /eco\n"));
  EXPECT_NE(r->corpo.find("Content-Type: application/json\n"), std::string::npos);
  EXPECT_TRUE(r->corpo.ends_with(R"(corpo={"a":1})"));

  r = ExecutarHttp(ctx, {.metodo = "DELETE", .url = s.Url("/eco"), .limiteCorpo = 1 << 20});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->corpo.starts_with("DELETE /eco\n"));
}

TEST(Http, CorpoDeUmLeitorComTamanhoOuEmBlocosEErroDoLeitorVoltaSemMudanca) {
  Servidor s([](httplib::Server& srv, const Ctx&) { srv.Post("/eco", Eco); });
  auto ctx = Contexto::Raiz();
  // Runs once with a known size (Content-Length) and once with -1 (chunked).
  for (std::int64_t tamanho : {std::int64_t{300000}, std::int64_t{-1}}) {
    std::size_t enviado = 0;
    PedidoHttp p{.metodo = "POST", .url = s.Url("/eco"), .tamanhoCorpo = tamanho, .limiteCorpo = 1 << 20};
    p.leitorCorpo = [&](char* destino, std::size_t max) -> Resultado<std::size_t> {
      // Yields 300000 'x' in total, then 0 to mark the end.
      std::size_t n = std::min<std::size_t>(max, 300000 - enviado);
      std::fill_n(destino, n, 'x');
      enviado += n;
      return n;
    };
    auto r = ExecutarHttp(ctx, p);
    ASSERT_TRUE(r) << r.error().texto();
    EXPECT_TRUE(r->corpo.ends_with("corpo=" + std::string(300000, 'x'))) << tamanho;
    // A sized body sends no Transfer-Encoding; a chunked one sends no Content-Length.
    EXPECT_EQ(r->corpo.find(tamanho < 0 ? "Content-Length" : "Transfer-Encoding"), std::string::npos);
  }

  PedidoHttp p{.metodo = "POST", .url = s.Url("/eco"), .tamanhoCorpo = -1};
  p.leitorCorpo = [](char*, std::size_t) -> Resultado<std::size_t> { return Falha("O arquivo sumiu."); };
  auto r = ExecutarHttp(ctx, p);
  ASSERT_FALSE(r);
  // The leitor's error must come back equal, not wrapped in a libcurl error.
  EXPECT_EQ(r.error(), Erro::Mensagem("O arquivo sumiu."));
}

TEST(Http, LimitesDoCorpoDeSucessoEDeErroEEscritor) {
  Servidor s([](httplib::Server& srv, const Ctx&) {
    srv.Get("/grande", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(200000, 'g'), "application/octet-stream");
    });
    srv.Get("/ausente", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(std::string(100000, 'e'), "text/plain");
    });
  });
  auto ctx = Contexto::Raiz();
  // Example: /ausente with limiteCorpo 0 still keeps 65536 bytes, the default limiteCorpoErro, and
  // is marked excedido; limiteCorpo only governs 2xx bodies.
  struct Caso {
    const char* caminho;
    std::int64_t limite;
    std::size_t guardado;
    bool excedido;
  } casos[] = {{"/grande", 1000, 1000, true},       {"/grande", 200000, 200000, false},
               {"/grande", kSemLimite, 200000, false}, {"/grande", 0, 0, true},
               {"/ausente", 0, 65536, true}};
  for (const auto& c : casos) {
    auto r = ExecutarHttp(ctx, {.url = s.Url(c.caminho), .limiteCorpo = c.limite});
    ASSERT_TRUE(r) << c.caminho << " " << r.error().texto();
    EXPECT_EQ(r->corpo.size(), c.guardado) << c.caminho << " " << c.limite;
    EXPECT_EQ(r->corpoExcedido, c.excedido) << c.caminho << " " << c.limite;
    EXPECT_FALSE(r->falhaCorpo);
  }

  std::size_t escritos = 0;
  PedidoHttp p{.url = s.Url("/grande"), .limiteCorpo = kSemLimite};
  p.escritorCorpo = [&](std::string_view bloco) -> Resultado<void> {
    escritos += bloco.size();
    return {};
  };
  auto r = ExecutarHttp(ctx, p);
  ASSERT_TRUE(r);
  // Every one of the 200000 bytes reaches the escritor, and none lands in corpo.
  EXPECT_EQ(escritos, 200000u);
  EXPECT_TRUE(r->corpo.empty());

  // O corpo de um erro nunca vai para o escritor; a falha do escritor interrompe o corpo.
  p.url = s.Url("/ausente");
  escritos = 0;
  // The 404 is not 2xx, so its body goes to corpo and the escritor sees nothing.
  r = ExecutarHttp(ctx, p);
  ASSERT_TRUE(r);
  EXPECT_EQ(escritos, 0u);
  EXPECT_EQ(r->status, 404);
  p.url = s.Url("/grande");
  p.escritorCorpo = [](std::string_view) -> Resultado<void> { return Falha("Disco cheio."); };
  // A failing escritor still yields a response; the failure appears as falhaCorpo.
  r = ExecutarHttp(ctx, p);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->falhaCorpo, Erro::Mensagem("Disco cheio."));
}

TEST(Http, RedirecionamentoSoESeguidoQuandoPedido) {
  Servidor s([](httplib::Server& srv, const Ctx&) {
    srv.Get("/antes", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/depois", 302); });
    srv.Get("/depois", [](const httplib::Request&, httplib::Response& res) { res.set_content("final", "text/plain"); });
  });
  auto ctx = Contexto::Raiz();
  auto r = ExecutarHttp(ctx, {.url = s.Url("/antes"), .limiteCorpo = 100});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->Cabecalho("Location"), "/depois");

  // Only with seguirRedirecionamentos does the 302 lead to /depois.
  r = ExecutarHttp(ctx, {.url = s.Url("/antes"), .seguirRedirecionamentos = true, .limiteCorpo = 100});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->corpo, "final");
}

TEST(Http, RespostaCortadaTemFalhaNoCorpoESemServidorNaoHaResposta) {
  Servidor s([](httplib::Server& srv, const Ctx&) {
    srv.Get("/cortado", [](const httplib::Request&, httplib::Response& res) {
      // Promises 1000 bytes, writes 6, then returns false, so the connection ends short after
      // complete headers.
      res.set_content_provider(1000, "application/json", [](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write("{\"id\":", 6);
        return false;
      });
    });
  });
  auto ctx = Contexto::Raiz();
  auto r = ExecutarHttp(ctx, {.url = s.Url("/cortado"), .limiteCorpo = 1 << 20});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  ASSERT_TRUE(r->falhaCorpo);
  EXPECT_EQ(r->falhaCorpo->tipo(), TipoErro::Sistema);

  // Nothing listens on port 1, so there are no headers and the call fails with a Sistema error.
  auto semServidor = ExecutarHttp(ctx, {.url = "http://127.0.0.1:1/x"});
  ASSERT_FALSE(semServidor);
  EXPECT_EQ(semServidor.error().tipo(), TipoErro::Sistema);

  // Each URL is rejected by ValidarUrlHttp before anything is sent.
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "nada", "http://"}) {
    auto invalido = ExecutarHttp(ctx, {.url = url});
    ASSERT_FALSE(invalido) << url;
    EXPECT_EQ(invalido.error().texto(), "Endereço HTTP inválido.") << url;
  }
}

TEST(Http, PrazoDoPedidoECancelamentoInterrompemNaHora) {
  Servidor lento([](httplib::Server& srv, const Ctx& fim) {
    srv.Get("/lento", [fim](const httplib::Request&, httplib::Response& res) {
      fim->Esperar(60s);
      res.set_content("tarde", "text/plain");
    });
    // Lê o corpo devagar: o envio fica preso esperando a janela do TCP.
    srv.Post("/devagar", [fim](const httplib::Request&, httplib::Response& res, const httplib::ContentReader& ler) {
      // Each chunk waits up to 1 s, so the server drains the upload slowly.
      ler([&](const char*, std::size_t) { return fim->Esperar(1s); });
      res.status = 204;
    });
  });
  auto inicio = Contexto::Relogio::now();
  // The handler holds for 60 s; the 200 ms prazo must end the request as PrazoEsgotado.
  auto r = ExecutarHttp(Contexto::Raiz(), {.url = lento.Url("/lento"), .prazo = 200ms});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo(), TipoErro::PrazoEsgotado);

  for (const char* caminho : {"/lento", "/devagar"}) {
    auto ctx = Contexto::Raiz();
    std::jthread cancelador([&] {
      std::this_thread::sleep_for(200ms);
      ctx->Cancelar();
    });
    PedidoHttp p{.metodo = caminho == std::string_view("/lento") ? "GET" : "POST", .url = lento.Url(caminho)};
    std::string bloco(1 << 20, 'b');
    if (p.metodo == "POST") {
      // Never returns 0, so the chunked body is endless and only cancellation can end the upload.
      p.leitorCorpo = [&](char* destino, std::size_t max) -> Resultado<std::size_t> {
        std::size_t n = std::min(max, bloco.size());
        std::copy_n(bloco.data(), n, destino);
        return n;
      };
    }
    r = ExecutarHttp(ctx, p);
    ASSERT_FALSE(r) << caminho;
    // Cancellation must yield exactly Erro::Cancelado, both while waiting for a response and in
    // the middle of an upload.
    EXPECT_EQ(r.error(), Erro::Cancelado()) << caminho;
  }
  // O servidor lento segura cada pedido por 60 s; terminar bem antes mostra que nada esperou por ele.
  EXPECT_LT(Contexto::Relogio::now() - inicio, 20s);
}

}  // namespace
}  // namespace verbeta
