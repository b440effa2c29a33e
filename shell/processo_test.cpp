// O executável de verdade: modo navegador (linha do endereço, fechamento por sinal) e a janela sob Xvfb.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "nucleo/documento/repositorio.h"
#include "shell/processo_teste.h"
#include "shell/sessao_teste.h"
#include "testes/suporte/documentos.h"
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
  std::unique_ptr<teste::Processo> Iniciar(std::vector<std::string> argumentos = {}) {
    argumentos.insert(argumentos.begin(), "--navegador");
    auto p = std::make_unique<teste::Processo>(VERBETA_EXECUTAVEL, argumentos, Ambiente());
    EXPECT_TRUE(p->Iniciou());
    auto linha = p->Linha(10s);
    EXPECT_TRUE(linha);
    auto entrada = teste::EntrarPeloEndereco(linha.value_or(""));
    EXPECT_TRUE(entrada) << linha.value_or("") << ": sem o endereço ou sem o cookie da sessão";
    if (entrada) sessao = *entrada;
    return p;
  }
  httplib::Client Cliente() { return sessao.Cliente(); }
  std::string Chamar(const std::string& metodo) {
    auto r = Cliente().Post("/_ponte/" + metodo, "[]", "application/json");
    return r ? r->body : "(sem resposta)";
  }

  // Chama até a sessão abrir (ela abre num fio próprio, depois da linha do endereço).
  std::string ChamarComSessao(const std::string& metodo) {
    std::string resposta;
    for (int i = 0; i < 500; ++i) {
      resposta = Chamar(metodo);
      if (resposta.find("ainda está iniciando") == std::string::npos) break;
      std::this_thread::sleep_for(20ms);
    }
    return resposta;
  }
  // Outra partida do executável na mesma pasta de dados, sem tela; a saída de erro fica em `erro`.
  int OutraPartida(const std::vector<std::string>& argumentos, std::string& erro, const fs::path& pastaAtual = {}) {
    std::string cmd = pastaAtual.empty() ? "" : "cd '" + pastaAtual.string() + "' && ";
    cmd += "env DISPLAY= WAYLAND_DISPLAY=";
    for (const auto& a : Ambiente()) cmd += " '" + a + "'";
    cmd += " '" + std::string(VERBETA_EXECUTAVEL) + "'";
    for (const auto& a : argumentos) cmd += " '" + a + "'";
    fs::path saida = pasta / "outra.saida", arquivoErro = pasta / "outra.erro";
    cmd += " > '" + saida.string() + "' 2> '" + arquivoErro.string() + "'";
    int status = std::system(cmd.c_str());
    erro = teste::LerArquivo(arquivoErro);
    EXPECT_EQ(teste::LerArquivo(saida), "") << "a segunda partida não pode anunciar um endereço";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Cada arquivo da pasta de dados com o seu tamanho e a hora da última escrita.
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> FotoDados() {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> foto;
    for (const auto& e : fs::recursive_directory_iterator(pasta / "dados")) {
      std::error_code erro;
      foto[e.path().string()] = {e.is_regular_file() ? e.file_size() : 0, e.last_write_time(erro)};
    }
    return foto;
  }
  std::string GuardarDocumento(const std::string& id) {
    verbeta::Documento d = teste::DocumentoValido();
    d.ID = id;
    EXPECT_TRUE(Repositorio(pasta / "docs").Salvar((pasta / "gravacao.mp3").string(), d));
    return (pasta / "docs" / (id + ".vbt")).string();
  }

  teste::PastaTemporaria pasta;
  teste::SessaoNavegador sessao;
};

TEST_F(ModoNavegador, SegundaPartidaNaMesmaPastaDeDadosNaoAbreSessaoNemEscreveNela) {
  auto p = Iniciar();
  ASSERT_TRUE(ChamarComSessao("Estado").starts_with(R"({"ok":true)"));
  auto antes = FotoDados();
  std::string erro;
  EXPECT_EQ(OutraPartida({"--navegador"}, erro), 1);
  EXPECT_EQ(erro, "O Verbeta já está aberto com esta pasta de dados (" + (pasta / "dados" / "Verbeta").string() +
                      "); feche-o antes de abrir outro.\n");
  EXPECT_EQ(FotoDados(), antes);
  // A primeira segue servindo; fechada, a pasta fica livre para a próxima.
  EXPECT_TRUE(Chamar("Estado").starts_with(R"({"ok":true)"));
  p->Sinal(SIGTERM);
  ASSERT_EQ(p->Esperar(10s), 0);
  auto depois = Iniciar();
  EXPECT_TRUE(ChamarComSessao("Estado").starts_with(R"({"ok":true)"));
}

// `verbeta ATA.vbt` (o gerenciador de arquivos) abre o documento; com o Verbeta já aberto na pasta de dados,
// o pedido vai para ele, e esta partida termina sem abrir outra sessão.
TEST_F(ModoNavegador, DocumentoDaLinhaDeComandoEOsDeOutraPartidaAbremNaSessaoQueJaRoda) {
  const std::string a = GuardarDocumento("doc_a"), b = GuardarDocumento("doc_b");
  const std::string invalido = (pasta / "docs" / "quebrado.vbt").string();
  teste::EscreverArquivo(invalido, "{");
  auto p = Iniciar({a});
  std::string aberto = ChamarComSessao("AbrirPendente");
  EXPECT_TRUE(aberto.starts_with(R"({"ok":true,"valor":{"documento":{)")) << aberto;
  EXPECT_NE(aberto.find(R"("id":"doc_a")"), std::string::npos) << aberto;
  EXPECT_EQ(Chamar("AbrirPendente"), R"({"ok":true,"valor":null})");

  std::string recebido;
  std::thread pagina([&] {
    Cliente().Get("/_eventos", [&](const char* d, std::size_t n) {
      recebido.append(d, n);
      return recebido.find("event: abrir-pendente") == std::string::npos;
    });
  });
  std::this_thread::sleep_for(300ms);
  auto antes = FotoDados();
  std::string erro;
  // Sem --navegador: a partida da janela, que entrega o pedido e sai sem precisar de tela.
  EXPECT_EQ(OutraPartida({b}, erro), 0) << erro;
  pagina.join();
  EXPECT_NE(recebido.find("event: abrir-pendente\ndata: null\n\n"), std::string::npos);
  aberto = Chamar("AbrirPendente");
  EXPECT_NE(aberto.find(R"("id":"doc_b")"), std::string::npos) << aberto;

  // Um caminho relativo vale a partir da pasta de quem chamou; um arquivo que não abre dá a mensagem de sempre.
  EXPECT_EQ(OutraPartida({"quebrado.vbt"}, erro, pasta / "docs"), 0) << erro;
  aberto = Chamar("AbrirPendente");
  EXPECT_TRUE(aberto.starts_with(R"({"ok":false,"mensagem":")")) << aberto;
  EXPECT_EQ(aberto.find("\"ok\":false,\"mensagem\":\"O aplicativo"), std::string::npos) << aberto;
  EXPECT_EQ(FotoDados(), antes);
}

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
                          teste::AmbienteDaJanela(pasta.caminho(), tela,
                                                  {"VBT_MEDIR=1", "VBT_MEDIR_DESTINO=" + medida.string()}));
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
