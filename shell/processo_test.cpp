// O executável de verdade: modo navegador (linha do endereço, fechamento por sinal) e a janela sob Xvfb.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "shell/processo_teste.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ModoNavegador : public ::testing::Test {
 protected:
  std::vector<std::string> Ambiente() {
    return {"LOCALAPPDATA=" + (pasta / "dados").string(), "XDG_DOCUMENTS_DIR=" + (pasta / "Documentos").string(),
            "HOME=" + pasta.caminho().string()};
  }
  // Inicia o modo navegador e lê a linha do endereço.
  std::unique_ptr<teste::Processo> Iniciar() {
    auto p = std::make_unique<teste::Processo>(VERBETA_EXECUTAVEL, std::vector<std::string>{"--navegador"}, Ambiente());
    EXPECT_TRUE(p->Iniciou());
    auto linha = p->Linha(10s);
    EXPECT_TRUE(linha);
    std::smatch m;
    std::string texto = linha.value_or("");
    EXPECT_TRUE(std::regex_match(texto, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/\?t=([0-9a-f]{32}))"))) << texto;
    if (m.size() == 3) {
      porta = std::stoi(m[1]);
      token = m[2];
    }
    return p;
  }
  httplib::Client Cliente() {
    httplib::Client c("127.0.0.1", porta);
    c.set_default_headers({{"Cookie", "vbt=" + token}});
    return c;
  }
  std::string Chamar(const std::string& metodo) {
    auto r = Cliente().Post("/_ponte/" + metodo, "[]", "application/json");
    return r ? r->body : "(sem resposta)";
  }

  teste::PastaTemporaria pasta;
  int porta = 0;
  std::string token;
};

TEST_F(ModoNavegador, SinalAntesDaTelaProntaFechaNaHora) {
  auto p = Iniciar();
  // A sessão abre num fio próprio depois da linha do endereço: até lá, "ainda está iniciando".
  std::string estado;
  for (int i = 0; i < 500 && !(estado = Chamar("Estado")).starts_with(R"({"ok":true)"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(estado.starts_with(R"({"ok":true)")) << estado;
  p->Sinal(SIGTERM);
  EXPECT_EQ(p->Esperar(5s), 0);
}

TEST_F(ModoNavegador, DepoisDaTelaProntaAPaginaConfirmaOFechamento) {
  auto p = Iniciar();
  ASSERT_EQ(Chamar("TelaPronta"), R"({"ok":true,"valor":null})");
  std::string recebido;
  std::thread pagina([&] {
    Cliente().Get("/_eventos", [&](const char* d, std::size_t n) {
      recebido.append(d, n);
      if (recebido.find("event: fechar-app") == std::string::npos) return true;
      // A página salva o que falta e confirma.
      Chamar("ConfirmarFechamento");
      return false;
    });
  });
  std::this_thread::sleep_for(300ms);
  p->Sinal(SIGINT);
  EXPECT_EQ(p->Esperar(5s), 0);
  pagina.join();
  EXPECT_NE(recebido.find("event: fechar-app\ndata: null\n\n"), std::string::npos);
}

TEST_F(ModoNavegador, SemPaginaParaConfirmarTerminaDepoisDeDezSegundos) {
  auto p = Iniciar();
  ASSERT_EQ(Chamar("TelaPronta"), R"({"ok":true,"valor":null})");
  auto inicio = std::chrono::steady_clock::now();
  p->Sinal(SIGTERM);
  EXPECT_EQ(p->Esperar(5s), std::nullopt);
  EXPECT_EQ(p->Esperar(15s), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 9s);
}

TEST_F(ModoNavegador, OpcaoDesconhecidaExplicaOUso) {
  teste::Processo p(VERBETA_EXECUTAVEL, {"--janela-grande"}, Ambiente());
  EXPECT_EQ(p.Esperar(5s), 2);
}

TEST(Janela, SemOModuloDaJanelaExplicaEmUmaLinha) {
  if (!VERBETA_JANELA) GTEST_SKIP() << "Construído sem WebKitGTK: a janela não existe nesta versão.";
  teste::PastaTemporaria pasta;
  fs::copy_file(VERBETA_EXECUTAVEL, pasta / "verbeta");
  fs::path erro = pasta / "erro.txt";
  std::string cmd = "env LOCALAPPDATA=" + (pasta / "dados").string() + " DISPLAY=:0 '" + (pasta / "verbeta").string() +
                    "' 2> '" + erro.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::string texto = teste::LerArquivo(erro);
  EXPECT_TRUE(texto.starts_with("Não foi possível abrir o Verbeta: o módulo da janela (" + (pasta / "verbeta-janela.so").string()))
      << texto;
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 1) << texto;
}

TEST(Janela, AbreMedeOInicioEFechaPeloProtocolo) {
  if (!VERBETA_JANELA) GTEST_SKIP() << "Construído sem WebKitGTK: a janela não existe nesta versão.";
  std::ifstream indice(fs::path(VERBETA_INTERFACE_DIST) / "index.html");
  std::stringstream html;
  html << indice.rdbuf();
  if (html.str().find("/_shell.js") == std::string::npos) {
    GTEST_SKIP() << "A interface embutida ainda não carrega /_shell.js nem chama TelaPronta.";
  }
  std::string tela;
  auto xvfb = teste::IniciarXvfb(tela);
  if (!xvfb) GTEST_SKIP() << "Não foi possível iniciar um servidor de tela (Xvfb).";

  teste::PastaTemporaria pasta;
  fs::path medida = pasta / "medida.json";
  teste::Processo verbeta(VERBETA_EXECUTAVEL, {},
                          {"DISPLAY=" + tela, "HOME=" + pasta.caminho().string(),
                           "XDG_CONFIG_HOME=" + (pasta / "config").string(), "XDG_CACHE_HOME=" + (pasta / "cache").string(),
                           "XDG_DATA_HOME=" + (pasta / "share").string(), "XDG_RUNTIME_DIR=" + (pasta / "run").string(),
                           "LOCALAPPDATA=" + (pasta / "dados").string(), "XDG_DOCUMENTS_DIR=" + (pasta / "docs").string(),
                           "VBT_MEDIR=1", "VBT_MEDIR_DESTINO=" + medida.string()});
  fs::create_directories(pasta / "run");
  fs::permissions(pasta / "run", fs::perms::owner_all);
  auto prazo = std::chrono::steady_clock::now() + 60s;
  while (!fs::exists(medida) && std::chrono::steady_clock::now() < prazo && !verbeta.Esperar(200ms)) {
  }
  ASSERT_TRUE(fs::exists(medida)) << "a interface não chamou TelaPronta em 60 s";
  EXPECT_TRUE(teste::LerArquivo(medida).starts_with(R"({"telaProntaMs":)"));
  EXPECT_TRUE(fs::exists(pasta / "dados" / "Verbeta" / "WebView2"));

  // SIGTERM é uma tentativa de fechar: a interface recebe "fechar-app" e confirma.
  verbeta.Sinal(SIGTERM);
  EXPECT_EQ(verbeta.Esperar(20s), 0);
  xvfb->Sinal(SIGTERM);
  xvfb->Esperar(5s);
}

}  // namespace
}  // namespace verbeta
