// O App chamado diretamente: guarda de início, falhas do início, fechamento, medição e solturas.
#include "app/app.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "app/falsos_teste.h"
#include "app/ponte.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using teste::AppDeTeste;

// Same text App returns from its start guard before startup publishes a result; the literal is
// repeated here, so a change to the message in app.cpp makes these tests fail.
constexpr const char* kIniciando = "O aplicativo ainda está iniciando.";

// Os métodos com guarda, chamados pela ponte com argumentos válidos.
const std::pair<const char*, const char*> kMetodosGuardados[] = {
    {"Estado", "[]"},
    {"SelecionarArquivos", "[]"},
    {"ArquivosSoltos", R"([["/tmp/a.mp3"]])"},
    {"Iniciar", R"([["x"],{"titulo":"t","modelo":"juridico"}])"},
    {"Cancelar", R"(["x"])"},
    {"Repetir", R"(["x"])"},
    {"AbrirDocumento", R"([""])"},
    {"AbrirPendente", "[]"},
    {"SalvarDocumento", R"([{"id":"d"}])"},
    {"SalvarConfiguracoes", R"([{"pastaDocumentos":"/tmp"}])"},
};

// Builds the exact bridge reply for a failed call by pasting the message in unescaped, so it only
// matches messages with no characters that JSON would escape.
std::string Falhou(std::string_view mensagem) { return std::string(R"({"ok":false,"mensagem":")") + std::string(mensagem) + "\"}"; }

// With false the App never runs startup, as the kIniciando replies show; guarded methods must then
// fail before they open any dialog, so the dialog log stays empty.
TEST(AppInicio, MetodosGuardadosAntesDoInicioPedemEsperaENaoAbremDialogos) {
  AppDeTeste t(false);
  for (const auto& [metodo, corpo] : kMetodosGuardados) {
    EXPECT_EQ(ChamarPonte(*t.app, metodo, corpo), Falhou(kIniciando)) << metodo;
  }
  EXPECT_TRUE(t.anfitriao.dialogos.abertos.empty());
  // Sem guarda: a pasta e a exportação respondem já.
  t.anfitriao.dialogos.respostas.push_back(std::vector<std::string>{"/home/ana/docs"});
  EXPECT_EQ(ChamarPonte(*t.app, "EscolherPasta", "[]"), R"({"ok":true,"valor":"/home/ana/docs"})");
  EXPECT_EQ(t.anfitriao.dialogos.abertos.at(0).titulo, "Pasta dos documentos");
  // ExportarDocumento is also unguarded; with no document registered it fails with its own message
  // instead of the start guard's.
  EXPECT_EQ(ChamarPonte(*t.app, "ExportarDocumento", R"(["d","txt","AA=="])"), Falhou("Abra um documento antes de exportar."));
}

// Each case makes startup fail in a different way; then every guarded method must return that
// stored failure instead of kIniciando.
TEST(AppInicio, FalhaDoInicioRespondeEmTodosOsMetodosGuardados) {
  struct Caso {
    const char* nome;
    std::function<void(AppDeTeste&, ConfiguracaoApp&)> preparar;
    const char* mensagem;
    bool erroDrop;
  };
  const Caso casos[] = {
      {"sem Documentos",
       [](AppDeTeste&, ConfiguracaoApp& c) {
         // Failing the Documents lookup makes startup publish the error and return before it
         // registers the drop handler, so a later drop emits nothing (erroDrop false).
         c.pastaDocumentos = []() -> Resultado<fs::path> {
           return Falha("Não foi possível localizar a pasta Documentos do Windows.");
         };
       },
       "Não foi possível localizar a pasta Documentos do Windows.", false},
      {"estado ilegível",
       [](AppDeTeste& t, ConfiguracaoApp&) {
         // A malformed queue index makes the session fail to open, but startup still registers the
         // drop handler.
         fs::create_directories(t.pasta / "dados");
         // So soltarArquivos reaches ArquivosSoltos, whose guard failure becomes exactly one
         // erro-drop event.
         teste::EscreverArquivo(t.pasta / "dados" / "estado.json", "{quebrado");
       },
       "O índice da fila está inválido. Preserve os arquivos e confira a pasta de dados.", true},
  };
  for (const auto& c : casos) {
    AppDeTeste t(false);
    ConfiguracaoApp config;
    config.servidor = "https://transcricao.exemplo.com.br/v1";
    // Both folder hooks point into the test's own folder; the lambdas capture t by reference, and
    // t outlives the App created in this iteration.
    config.pastaDados = [&t] { return t.pasta / "dados"; };
    config.pastaDocumentos = [&t]() -> Resultado<fs::path> { return t.pasta / "Documentos"; };
    c.preparar(t, config);
    // Criar runs after preparar, so each case's overrides reach the App before startup.
    t.Criar(std::move(config), true);
    for (const auto& [metodo, corpo] : kMetodosGuardados) {
      EXPECT_EQ(ChamarPonte(*t.app, metodo, corpo), Falhou(c.mensagem)) << c.nome << ": " << metodo;
    }
    t.app->soltarArquivos({(t.pasta / "a.mp3").string()});
    auto erros = t.anfitriao.Eventos("erro-drop");
    if (c.erroDrop) {
      ASSERT_EQ(erros.size(), 1u) << c.nome;
      // The event data is the message as a JSON string, that is, wrapped in quotes.
      EXPECT_EQ(erros[0].dados, "\"" + std::string(c.mensagem) + "\"");
    } else {
      EXPECT_TRUE(erros.empty()) << c.nome;
    }
    EXPECT_TRUE(t.anfitriao.Eventos("arquivos").empty()) << c.nome;
  }
}

TEST(AppInicio, SessaoAbertaEmiteEstadosComoEventos) {
  AppDeTeste t;
  auto estado = t.app->Estado();
  ASSERT_TRUE(estado) << estado.error().texto();
  // The session's documents folder is the user's Documents folder with "Verbeta" appended by
  // abrirSessao.
  EXPECT_EQ(estado->Configuracoes.PastaDocumentos, (t.pasta / "Documentos" / "Verbeta").string());
  auto selecionados = t.app->ArquivosSoltos({(t.pasta / "nada.mp3").string()});
  EXPECT_EQ(selecionados.error().texto(), "Um dos arquivos selecionados não está disponível.");
}

// O arquivo do administrador troca o endereço embutido na versão distribuída; errado, impede a abertura.
TEST(AppInicio, EnderecoDoArquivoDoAdministrador) {
  struct Caso {
    const char* conteudo;
    bool desenvolvimento;
    std::string esperado;  // o endereço em uso, ou o texto da falha do início
    bool administrador;
  } casos[] = {
      {"", false, "https://transcricao.exemplo.com.br/v1", false},  // sem arquivo
      {"servidor=http://127.0.0.1:8787\n", false, "http://127.0.0.1:8787", true},
      {"servidor=http://127.0.0.1:8787\n", true, "https://transcricao.exemplo.com.br/v1", false},
      {"servidor=http://10.0.0.5:8787\n", false, "O servidor precisa usar conexão HTTPS. Confira o endereço em ", false},
  };
  for (const auto& c : casos) {
    AppDeTeste t(false);
    ConfiguracaoApp config;
    config.servidor = "https://transcricao.exemplo.com.br/v1";
    config.desenvolvimento = c.desenvolvimento;
    config.pastaDados = [&t] { return t.pasta / "dados"; };
    config.pastaDocumentos = [&t]() -> Resultado<fs::path> { return t.pasta / "Documentos"; };
    config.arquivoCliente = t.pasta / "cliente.conf";
    // An empty conteudo writes no file; the path is still set, and the embedded address stays in
    // use. In development mode the file is not read at all.
    if (*c.conteudo) teste::EscreverArquivo(config.arquivoCliente, c.conteudo);
    t.Criar(std::move(config), true);
    auto estado = t.app->Estado();
    if (!estado) {
      EXPECT_EQ(estado.error().texto(), c.esperado + (t.pasta / "cliente.conf").string() + ".");
      continue;
    }
    EXPECT_EQ(estado->Configuracoes.Servidor, c.esperado) << c.conteudo;
    EXPECT_EQ(estado->ServidorAdministrador, c.administrador) << c.conteudo;
  }
}

// The window is kept open, with a "fechar-app" event carrying "null", only when the page is ready
// and closing has not been confirmed; each refused close emits another event.
TEST(AppFechamento, SoPedeConfirmacaoDepoisDaTelaPronta) {
  AppDeTeste t;
  EXPECT_FALSE(t.app->antesFechar());
  EXPECT_TRUE(t.anfitriao.Eventos("fechar-app").empty());

  t.app->TelaPronta();
  EXPECT_TRUE(t.app->antesFechar());
  EXPECT_TRUE(t.app->antesFechar());
  auto fechar = t.anfitriao.Eventos("fechar-app");
  ASSERT_EQ(fechar.size(), 2u);
  EXPECT_EQ(fechar[0].dados, "null");

  // Confirming sets the flag and asks the host to exit once; after that antesFechar lets the
  // window close and emits nothing, so the count stays at two.
  t.app->ConfirmarFechamento();
  EXPECT_EQ(t.anfitriao.Saidas(), 1);
  EXPECT_FALSE(t.app->antesFechar());
  EXPECT_FALSE(t.app->antesFechar());
  EXPECT_EQ(t.anfitriao.Eventos("fechar-app").size(), 2u);
}

// Confirming needs neither a started session nor an earlier close attempt.
TEST(AppFechamento, ConfirmarSemTentativaPedeASaida) {
  AppDeTeste t(false);
  t.app->ConfirmarFechamento();
  EXPECT_EQ(t.anfitriao.Saidas(), 1);
}

// Sets or removes an environment variable for one scope and restores the previous value, or
// removes it, on destruction; it stores the name pointer, so the name must outlive the object.
class VariavelTemporaria {
 public:
  VariavelTemporaria(const char* nome, const char* valor) : nome_(nome) {
    if (const char* antigo = std::getenv(nome)) antigo_ = antigo;
    if (valor) {
      setenv(nome, valor, 1);
    } else {
      unsetenv(nome);
    }
  }
  ~VariavelTemporaria() {
    if (antigo_) {
      setenv(nome_, antigo_->c_str(), 1);
    } else {
      unsetenv(nome_);
    }
  }

 private:
  const char* nome_;
  std::optional<std::string> antigo_;
};

// Per these cases, TelaPronta writes a measurement only when VBT_MEDIR is exactly "1" and
// VBT_MEDIR_DESTINO is non-empty; a null value unsets VBT_MEDIR.
TEST(AppTelaPronta, MedeSoComVbtMedirExatamenteUmEDestino) {
  struct Caso {
    const char* medir;
    bool comDestino;
    bool mede;
  };
  const Caso casos[] = {{"1", true, true},   {"true", true, false}, {"01", true, false},
                        {"1 ", true, false}, {"1", false, false},   {nullptr, true, false}};
  for (const auto& c : casos) {
    AppDeTeste t(false);
    fs::path destino = t.pasta / "medida.json";
    VariavelTemporaria medir("VBT_MEDIR", c.medir);
    VariavelTemporaria para("VBT_MEDIR_DESTINO", c.comDestino ? destino.c_str() : "");
    t.app->TelaPronta();
    std::string texto = teste::LerArquivo(destino);
    if (!c.mede) {
      EXPECT_FALSE(fs::exists(destino)) << (c.medir ? c.medir : "(ausente)");
      continue;
    }
    // The file holds a single-field JSON object: the time to ready, in milliseconds.
    ASSERT_TRUE(texto.starts_with(R"({"telaProntaMs":)")) << texto;
    EXPECT_TRUE(texto.ends_with("}"));
    EXPECT_EQ(texto.find(',', 0), std::string::npos);
    // A segunda chamada marca a interface como pronta de novo, mas não mede outra vez.
    fs::remove(destino);
    // call_once measures only on the first call for this App, but the ready flag is still set, so
    // antesFechar keeps the window.
    t.app->TelaPronta();
    EXPECT_FALSE(fs::exists(destino));
    EXPECT_TRUE(t.app->antesFechar());
  }
}

TEST(AppSolturas, ArquivosAceitosViramEventoArquivos) {
  AppDeTeste t;
  teste::EscreverArquivo(t.pasta / "Gravação 1.MP3", "ID3");
  // A name with an uppercase extension and non-ASCII characters is accepted; the event carries a
  // JSON list of objects with a generated id and the name.
  t.app->soltarArquivos({(t.pasta / "Gravação 1.MP3").string()});
  auto arquivos = t.anfitriao.Eventos("arquivos");
  ASSERT_EQ(arquivos.size(), 1u);
  EXPECT_TRUE(arquivos[0].dados.starts_with(R"([{"id":")")) << arquivos[0].dados;
  EXPECT_TRUE(arquivos[0].dados.ends_with(R"(","nome":"Gravação 1.MP3"}])")) << arquivos[0].dados;

  // A relative path is refused, and the error reaches the page as a JSON string in "erro-drop".
  t.app->soltarArquivos({"relativo.mp3"});
  auto erros = t.anfitriao.Eventos("erro-drop");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0].dados, R"("Escolha arquivos de áudio ou vídeo em um formato aceito.")");
}

// Before startup the drop handler is not registered, so soltarArquivos returns without emitting
// either event.
TEST(AppSolturas, AntesDoInicioNadaAcontece) {
  AppDeTeste t(false);
  t.app->soltarArquivos({"/tmp/a.mp3"});
  EXPECT_TRUE(t.anfitriao.Eventos("arquivos").empty());
  EXPECT_TRUE(t.anfitriao.Eventos("erro-drop").empty());
}

}  // namespace
}  // namespace verbeta
