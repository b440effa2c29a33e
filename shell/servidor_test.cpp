// O servidor local: recusas antes de qualquer tratador, cookie da sessão, ponte, arquivos embutidos e eventos.
#include "shell/servidor.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

#include "nucleo/documento/documento_json.h"
#include "nucleo/documento/repositorio.h"
#include "shell/embutidos.h"
#include "shell/servidor_teste.h"
#include "testes/suporte/documentos.h"

namespace verbeta {
namespace {

using namespace std::chrono_literals;

// Um pedido com os cabeçalhos dados; um POST leva a lista vazia de argumentos.
httplib::Result Enviar(httplib::Client& c, const char* metodo, const std::string& caminho, httplib::Headers cabecalhos) {
  httplib::Request req;
  req.method = metodo;
  req.path = caminho;
  req.headers = std::move(cabecalhos);
  if (req.method == "POST") req.body = "[]";
  return c.send(req);
}

// O token nunca serve de cookie, nem a sessão de token: quem só viu o cookie (outro servidor do computador) não
// tem o token.
TEST(Servidor, RecusaSemCookieComSegredoErradoOuHostAlheio) {
  teste::ServidorDeTeste s;
  ASSERT_NE(s.sessao, s.token);
  const httplib::Headers tokenNoCookie{{"Cookie", "vbt=" + s.token}, {"X-Verbeta-Token", s.token}};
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
      {"cookie errado", {{"Cookie", "vbt=" + std::string(32, '0')}, {"X-Verbeta-Token", s.token}}, "POST", "/_ponte/TelaPronta"},
      {"token no cookie", tokenNoCookie, "POST", "/_ponte/TelaPronta"},
      {"token no cookie", tokenNoCookie, "GET", "/"},
      {"token no cookie", tokenNoCookie, "GET", "/_eventos?t=" + s.token},
      {"token errado no endereço", {}, "GET", "/?t=" + std::string(32, '0')},
      {"sessão no endereço", {}, "GET", "/?t=" + s.sessao},
      {"Host alheio", {{"Cookie", "vbt=" + s.sessao}, {"X-Verbeta-Token", s.token}, {"Host", "exemplo.com"}}, "POST", "/_ponte/TelaPronta"},
      {"Host alheio", {{"Host", "localhost:" + std::to_string(s.servidor.Porta())}}, "GET", "/?t=" + s.token},
      {"Range inválido sem cookie", {{"Range", "Bytes=x"}}, "GET", "/audio/x"},
  };
  httplib::Client c("127.0.0.1", s.servidor.Porta());
  for (const auto& caso : casos) {
    auto r = Enviar(c, caso.metodo, caso.caminho, caso.cabecalhos);
    ASSERT_TRUE(r) << caso.nome;
    EXPECT_EQ(r->status, 403) << caso.nome << " " << caso.caminho;
    EXPECT_EQ(r->body.find(s.token), std::string::npos);
    EXPECT_EQ(r->body.find(s.sessao), std::string::npos);
    EXPECT_FALSE(r->has_header("Set-Cookie")) << caso.nome;
  }
  // Nenhum tratador rodou: a interface não foi dada como pronta.
  EXPECT_FALSE(s.t.app->antesFechar());
}

// Cookies valem para todas as portas do computador: a página de outra origem manda o cookie junto, e outro
// servidor local o recebe; mas nenhum dos dois tem o token, nem um Origin ou Sec-Fetch-Site da própria página.
TEST(Servidor, OutraOrigemComOCookieNaoChegaAPonteAosEventosNemAoAudio) {
  teste::ServidorDeTeste s;
  const std::string propria = "http://127.0.0.1:" + std::to_string(s.servidor.Porta());
  const std::string outraPorta = "http://127.0.0.1:" + std::to_string(s.servidor.Porta() == 1 ? 2 : s.servidor.Porta() - 1);
  struct Caso {
    const char* nome;
    httplib::Headers cabecalhos;
    const char* metodo;
    std::string caminho;
    int status;
  };
  const httplib::Headers token{{"X-Verbeta-Token", s.token}};
  auto com = [&](httplib::Headers extra) {
    extra.insert(token.begin(), token.end());
    return extra;
  };
  const Caso casos[] = {
      {"só o cookie", {}, "POST", "/_ponte/TelaPronta", 403},
      {"token errado", {{"X-Verbeta-Token", std::string(32, '0')}}, "POST", "/_ponte/TelaPronta", 403},
      {"token vazio", {{"X-Verbeta-Token", ""}}, "POST", "/_ponte/TelaPronta", 403},
      {"o cookie como token", {{"X-Verbeta-Token", s.sessao}}, "POST", "/_ponte/TelaPronta", 403},
      {"token no endereço da ponte", {}, "POST", "/_ponte/TelaPronta?t=" + s.token, 403},
      {"eventos só com o cookie", {}, "GET", "/_eventos", 403},
      {"eventos com o cookie como token", {}, "GET", "/_eventos?t=" + s.sessao, 403},
      {"outra porta", com({{"Origin", outraPorta}}), "POST", "/_ponte/TelaPronta", 403},
      {"localhost", com({{"Origin", "http://localhost:" + std::to_string(s.servidor.Porta())}}), "POST", "/_ponte/TelaPronta", 403},
      {"origem opaca", com({{"Origin", "null"}}), "POST", "/_ponte/TelaPronta", 403},
      {"mesmo site", com({{"Sec-Fetch-Site", "same-site"}}), "POST", "/_ponte/TelaPronta", 403},
      {"outro site", com({{"Sec-Fetch-Site", "cross-site"}}), "POST", "/_ponte/TelaPronta", 403},
      {"navegação direta", com({{"Sec-Fetch-Site", "none"}}), "POST", "/_ponte/TelaPronta", 403},
      {"eventos de outra porta", {{"Origin", outraPorta}}, "GET", "/_eventos", 403},
      {"eventos do mesmo site", {{"Sec-Fetch-Site", "same-site"}}, "GET", "/_eventos", 403},
      {"áudio do mesmo site", {{"Sec-Fetch-Site", "same-site"}, {"Range", "bytes=0-"}}, "GET", "/audio/x", 403},
      {"áudio com Range inválido", {{"Origin", outraPorta}, {"Range", "Bytes=x"}}, "GET", "/audio/x", 403},
      // A página em si pode ser aberta por qualquer navegação: sem o token ela não faz nada.
      {"página por um link", {{"Sec-Fetch-Site", "same-site"}}, "GET", "/", 200},
      {"runtime por um link", {{"Sec-Fetch-Site", "cross-site"}}, "GET", "/_shell.js", 200},
      {"áudio da própria página", {{"Sec-Fetch-Site", "same-origin"}, {"Origin", propria}}, "GET", "/audio/x", 404},
  };
  auto c = s.Cliente();
  c.set_default_headers({{"Cookie", "vbt=" + s.sessao}});
  for (const auto& caso : casos) {
    auto r = Enviar(c, caso.metodo, caso.caminho, caso.cabecalhos);
    ASSERT_TRUE(r) << caso.nome;
    EXPECT_EQ(r->status, caso.status) << caso.nome;
  }
  EXPECT_FALSE(s.t.app->antesFechar()) << "uma chamada recusada chegou ao App";

  // A própria página: token, e Origin e Sec-Fetch-Site quando o navegador os manda.
  auto r = Enviar(c, "POST", "/_ponte/TelaPronta", com({{"Origin", propria}, {"Sec-Fetch-Site", "same-origin"}}));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_TRUE(s.t.app->antesFechar());
}

TEST(Servidor, TokenNoEnderecoViraCookieEAbreAInterface) {
  teste::ServidorDeTeste s;
  httplib::Client c("127.0.0.1", s.servidor.Porta());
  auto r = c.Get("/?t=" + s.token);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 302);
  EXPECT_EQ(r->get_header_value("Location"), "/#t=" + s.token);
  EXPECT_EQ(r->get_header_value("Set-Cookie"), "vbt=" + s.sessao + "; HttpOnly; SameSite=Strict; Path=/");
  EXPECT_TRUE(std::regex_match(s.sessao, std::regex("[0-9a-f]{32}")));
  EXPECT_NE(s.sessao, s.token);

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

// Um documento aberto sai em partes, sem compressão mesmo a quem aceita gzip, inteiro e igual ao da ponte; a
// conexão segue boa para a chamada seguinte.
TEST(Servidor, DocumentoAbertoChegaInteiroSemCompressao) {
  teste::ServidorDeTeste s;
  Documento d = teste::DocumentoGrande(3000);
  ASSERT_TRUE(Repositorio(s.t.pasta / "docs").Salvar("", d));
  s.t.anfitriao.dialogos.respostas.push_back(std::vector<std::string>{(s.t.pasta / "docs" / (d.ID + ".vbt")).string()});
  json::EscritorJson e;
  Escrever(e, d);
  auto c = s.Cliente();
  httplib::Request req;
  req.method = "POST";
  req.path = "/_ponte/AbrirDocumento";
  req.headers = {{"Accept-Encoding", "gzip, deflate"}, {"Content-Type", "application/json"}};
  req.body = R"([""])";
  auto r = c.send(req);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
  EXPECT_FALSE(r->has_header("Content-Encoding"));
  EXPECT_EQ(r->body, R"({"ok":true,"valor":{"documento":)" + *e.Terminar() + "}}");
  r = c.Post("/_ponte/TelaPronta", "[]", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, R"({"ok":true,"valor":null})");
}

// Um leitor de eventos que não lê: socket cru com buffer de recepção mínimo.
int ConectarSemLer(const teste::ServidorDeTeste& s) {
  const int porta = s.servidor.Porta();
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int pequeno = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_port = htons(static_cast<std::uint16_t>(porta));
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
  std::string pedido = "GET /_eventos?t=" + s.token + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(porta) +
                       "\r\nCookie: vbt=" + s.sessao + "\r\nAccept: text/event-stream\r\n\r\n";
  EXPECT_EQ(::write(fd, pedido.data(), pedido.size()), static_cast<ssize_t>(pedido.size()));
  return fd;
}

TEST(Servidor, PaginaLentaNaoSeguraONucleoERecebeOEstadoMaisNovo) {
  teste::ServidorDeTeste s;
  int lento = ConectarSemLer(s);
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

// Cada fluxo de eventos prende um fio; com 64 abertos (o limite de fios) a ponte ficava sem nenhum.
TEST(Servidor, MuitosFluxosDeEventosNaoTomamOsFiosDaPonteEOsLargadosSoltamOFio) {
  teste::ServidorDeTeste s;
  std::vector<int> fluxos;
  for (int i = 0; i < 64; ++i) {
    fluxos.push_back(ConectarSemLer(s));
    // A fila de conexões do servidor é curta; de uma vez, o núcleo descartaria conexões e o teste esperaria.
    std::this_thread::sleep_for(10ms);
  }
  auto c = s.Cliente();
  c.set_read_timeout(20, 0);
  auto r = c.Post("/_ponte/Estado", "[]", "application/json");
  ASSERT_TRUE(r) << "a ponte não respondeu com 64 fluxos de eventos abertos";
  EXPECT_EQ(r->status, 200);
  EXPECT_LE(s.eventos.Conectados(), CentralEventos::kMaxFluxos);

  // Os fluxos que sobraram são largados sem aviso: o sinal de vida descobre e solta os fios em segundos.
  for (int i = 0; i < 200 && s.eventos.Conectados() < CentralEventos::kMaxFluxos; ++i) std::this_thread::sleep_for(10ms);
  for (int fd : fluxos) ::close(fd);
  auto inicio = std::chrono::steady_clock::now();
  while (s.eventos.Conectados() > 0 && std::chrono::steady_clock::now() - inicio < 15s) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(s.eventos.Conectados(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 8s) << "um fluxo largado prendeu o fio por muito tempo";
}

TEST(Servidor, EventosChegamEmOrdemAPaginaConectada) {
  teste::ServidorDeTeste s;
  std::string recebido;
  std::atomic<bool> parar = false;
  std::thread leitor([&] {
    // Como o EventSource da página: só o cookie, e o token no endereço do fluxo.
    httplib::Client c("127.0.0.1", s.servidor.Porta());
    c.set_default_headers({{"Cookie", "vbt=" + s.sessao}});
    c.Get("/_eventos?t=" + s.token, [&](const char* dados, std::size_t n) {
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

// No fechamento, o shell para o servidor assim que ConfirmarFechamento pede a saída, enquanto a resposta dela
// ainda vai ser escrita; cortada, a página diria que não conseguiu salvar.
TEST(Servidor, RespostaDaPonteEmCursoChegaInteiraMesmoComOServidorParando) {
  for (int rodada = 0; rodada < 3; ++rodada) {
    teste::ServidorDeTeste s;
    std::mutex mu;
    std::thread parar;
    s.t.anfitriao.aoPedirSaida = [&] {
      {
        std::lock_guard trava(mu);
        parar = std::thread([&] { s.servidor.Parar(); });
      }
      // O laço principal do shell chega antes de a resposta ser escrita.
      std::this_thread::sleep_for(100ms);
    };
    auto c = s.Cliente();
    auto r = c.Post("/_ponte/ConfirmarFechamento", "[]", "application/json");
    {
      std::lock_guard trava(mu);
      if (parar.joinable()) parar.join();
    }
    ASSERT_TRUE(r) << "rodada " << rodada << ": a resposta foi cortada";
    EXPECT_EQ(r->body, R"({"ok":true,"valor":null})");
    EXPECT_EQ(s.t.anfitriao.Saidas(), 1);
  }
}

TEST(Servidor, PararNaoEsperaConexoesOciosasNemOsClientesDoProprioProcesso) {
  auto s = std::make_unique<teste::ServidorDeTeste>();
  // Uma conexão que ficou aberta depois da resposta, como as do navegador entre uma chamada e outra.
  auto c = s->Cliente();
  ASSERT_TRUE(c.Post("/_ponte/Estado", "[]", "application/json"));
  int lento = ConectarSemLer(*s);
  auto inicio = std::chrono::steady_clock::now();
  s->servidor.Parar();
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s) << "Parar esperou as conexões expirarem";
  ::close(lento);
  s.reset();
}

}  // namespace
}  // namespace verbeta
