// O servidor local: recusas antes de qualquer tratador, cookie da sessão, ponte, arquivos embutidos e eventos.
#include "shell/servidor.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "shell/embutidos.h"
#include "shell/servidor_teste.h"

namespace verbeta {
namespace {

using namespace std::chrono_literals;

TEST(Servidor, RecusaSemCookieComTokenErradoOuHostAlheio) {
  teste::ServidorDeTeste s;
  const std::string host = "127.0.0.1:" + std::to_string(s.servidor.Porta());
  struct Caso {
    const char* nome;
    httplib::Headers cabecalhos;
    const char* metodo;
    std::string caminho;
  };
  const Caso casos[] = {
      {"sem cookie", {}, "POST", "/_ponte/Estado"},
      {"sem cookie", {}, "GET", "/"},
      {"sem cookie", {}, "GET", "/_eventos"},
      {"sem cookie", {{"Range", "bytes=0-"}}, "GET", "/audio/x"},
      {"token errado", {{"Cookie", "vbt=" + std::string(32, '0')}}, "POST", "/_ponte/TelaPronta"},
      {"token errado no endereço", {}, "GET", "/?t=" + std::string(32, '0')},
      {"Host alheio", {{"Cookie", "vbt=" + s.token}, {"Host", "exemplo.com"}}, "POST", "/_ponte/TelaPronta"},
      {"Host alheio", {{"Host", "localhost:" + std::to_string(s.servidor.Porta())}}, "GET", "/?t=" + s.token},
      {"Range inválido sem cookie", {{"Range", "Bytes=x"}}, "GET", "/audio/x"},
  };
  httplib::Client c("127.0.0.1", s.servidor.Porta());
  for (const auto& caso : casos) {
    httplib::Request req;
    req.method = caso.metodo;
    req.path = caso.caminho;
    req.headers = caso.cabecalhos;
    if (req.method == "POST") req.body = "[]";
    auto r = c.send(req);
    ASSERT_TRUE(r) << caso.nome;
    EXPECT_EQ(r->status, 403) << caso.nome << " " << caso.caminho;
    EXPECT_EQ(r->body.find(s.token), std::string::npos);
  }
  // Nenhum tratador rodou: a interface não foi dada como pronta.
  EXPECT_FALSE(s.t.app->antesFechar());
  (void)host;
}

TEST(Servidor, TokenNoEnderecoViraCookieEAbreAInterface) {
  teste::ServidorDeTeste s;
  httplib::Client c("127.0.0.1", s.servidor.Porta());
  auto r = c.Get("/?t=" + s.token);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->get_header_value("Location"), "/");
  EXPECT_EQ(r->get_header_value("Set-Cookie"), "vbt=" + s.token + "; HttpOnly; SameSite=Strict; Path=/");

  auto cliente = s.Cliente();
  auto pagina = cliente.Get("/");
  ASSERT_TRUE(pagina);
  EXPECT_EQ(pagina->status, 200);
  EXPECT_EQ(pagina->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(pagina->body, AcharEmbutido("/index.html")->conteudo);
  for (const auto& a : ArquivosEmbutidos()) {
    auto arquivo = cliente.Get(a.caminho.data());
    ASSERT_TRUE(arquivo);
    EXPECT_EQ(arquivo->status, 200) << a.caminho;
    EXPECT_EQ(arquivo->body.size(), a.conteudo.size()) << a.caminho;
  }
  auto runtime = cliente.Get("/_shell.js");
  ASSERT_TRUE(runtime);
  EXPECT_EQ(runtime->body, RuntimeShell());
  EXPECT_NE(runtime->body.find("/_ponte/"), std::string::npos);
}

TEST(Servidor, PonteRespondeJsonEmCadaChamada) {
  teste::ServidorDeTeste s;
  auto c = s.Cliente();
  auto r = c.Post("/_ponte/Estado", "[]", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  EXPECT_TRUE(r->body.starts_with(R"({"ok":true,"valor":{"trabalhos":[])")) << r->body;
  r = c.Post("/_ponte/Estado", "[1,2]", "application/json");
  EXPECT_EQ(r->body, R"({"ok":false,"mensagem":"Estado espera 0 argumento(s) e recebeu 2."})");
  r = c.Post("/_ponte/TelaPronta", "[]", "application/json");
  EXPECT_EQ(r->body, R"({"ok":true,"valor":null})");
  EXPECT_TRUE(s.t.app->antesFechar());
}

// Um leitor de eventos que não lê: socket cru com buffer de recepção mínimo.
int ConectarSemLer(int porta, const std::string& token) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int pequeno = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<std::uint16_t>(porta));
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
  std::string pedido = "GET /_eventos HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(porta) + "\r\nCookie: vbt=" + token +
                       "\r\nAccept: text/event-stream\r\n\r\n";
  EXPECT_EQ(::write(fd, pedido.data(), pedido.size()), static_cast<ssize_t>(pedido.size()));
  return fd;
}

TEST(Servidor, PaginaLentaNaoSeguraONucleoERecebeOEstadoMaisNovo) {
  teste::ServidorDeTeste s;
  int lento = ConectarSemLer(s.servidor.Porta(), s.token);
  for (int i = 0; i < 50 && s.eventos.Conectados() < 1; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(s.eventos.Conectados(), 1u);

  // Muitos estados grandes: muito mais do que cabe nos buffers do socket.
  const std::string recheio(64 * 1024, 'x');
  auto inicio = std::chrono::steady_clock::now();
  for (int i = 0; i < 500; ++i) {
    s.eventos.Emitir("estado", "{\"n\":" + std::to_string(i) + ",\"r\":\"" + recheio + "\"}");
    if (i == 100) s.eventos.Emitir("arquivos", "[1]");
  }
  auto gasto = std::chrono::steady_clock::now() - inicio;
  EXPECT_LT(gasto, 2s) << "Emitir esperou pela página";

  // Agora a página lê tudo: o último estado chega, e bem menos que os 500.
  std::string recebido;
  char bloco[1 << 16];
  auto prazo = std::chrono::steady_clock::now() + 10s;
  timeval espera{0, 200'000};
  ::setsockopt(lento, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
  while (std::chrono::steady_clock::now() < prazo &&
         (recebido.find("\"n\":499,") == std::string::npos || recebido.find("event: arquivos") == std::string::npos)) {
    ssize_t n = ::read(lento, bloco, sizeof bloco);
    if (n > 0) recebido.append(bloco, static_cast<std::size_t>(n));
  }
  ::close(lento);
  EXPECT_NE(recebido.find("event: estado\ndata: {\"n\":499,"), std::string::npos);
  EXPECT_NE(recebido.find("event: arquivos\ndata: [1]\n\n"), std::string::npos);
  std::size_t estados = 0;
  for (auto p = recebido.find("event: estado"); p != std::string::npos; p = recebido.find("event: estado", p + 1)) ++estados;
  EXPECT_LT(estados, 400u);
}

TEST(Servidor, EventosChegamEmOrdemAPaginaConectada) {
  teste::ServidorDeTeste s;
  std::string recebido;
  std::atomic<bool> parar = false;
  std::thread leitor([&] {
    auto c = s.Cliente();
    c.Get("/_eventos", [&](const char* dados, std::size_t n) {
      recebido.append(dados, n);
      return !parar && recebido.find("fechar-app") == std::string::npos;
    });
  });
  for (int i = 0; i < 100 && s.eventos.Conectados() < 1; ++i) std::this_thread::sleep_for(10ms);
  s.eventos.Emitir("erro-drop", "\"Um dos arquivos selecionados não está disponível.\"");
  s.eventos.Emitir("fechar-app", "null");
  leitor.join();
  EXPECT_EQ(recebido,
            "event: erro-drop\ndata: \"Um dos arquivos selecionados não está disponível.\"\n\n"
            "event: fechar-app\ndata: null\n\n");
}

TEST(Servidor, PararNaoEsperaConexoesOciosasNemOsClientesDoProprioProcesso) {
  auto s = std::make_unique<teste::ServidorDeTeste>();
  // Uma conexão que ficou aberta depois da resposta, como as do navegador entre uma chamada e outra.
  auto c = s->Cliente();
  ASSERT_TRUE(c.Post("/_ponte/Estado", "[]", "application/json"));
  int lento = ConectarSemLer(s->servidor.Porta(), s->token);
  auto inicio = std::chrono::steady_clock::now();
  s->servidor.Parar();
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s) << "Parar esperou as conexões expirarem";
  ::close(lento);
  s.reset();
}

}  // namespace
}  // namespace verbeta
