// Testes da sessão: abertura com e sem arquivo de estado, recuperação, endereços, configurações e notificação.
#include "nucleo/servico/servico.h"

#include <sys/stat.h>

#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "nucleo/servico/registros_json.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;

constexpr const char* kServidor = "https://transcricao.exemplo.com.br/v1";

class SessaoTeste : public ::testing::Test {
 protected:
  Resultado<std::shared_ptr<Servico>> Abrir(bool dev = false, std::string servidor = kServidor,
                                            bool administrador = false) {
    return Servico::NovaSessao({raiz_, pasta_ / "dados", (pasta_ / "Documentos").string(), servidor, dev,
                                [this](const EstadoApp& e) {
                                  std::lock_guard trava(mu_);
                                  notificados_.push_back(e);
                                }, {}, "", administrador});
  }
  void EscreverEstado(std::string_view texto) { teste::EscreverArquivo(pasta_ / "dados" / "estado.json", texto); }
  std::string LerEstado() { return teste::LerArquivo(pasta_ / "dados" / "estado.json"); }

  Ctx raiz_ = Contexto::Raiz();
  teste::PastaTemporaria pasta_;
  // Espera o envio do estado que a manutenção faz ao abrir a sessão e devolve quantos houve.
  std::size_t EsperarNotificacoes(std::size_t minimo) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard trava(mu_);
        if (notificados_.size() >= minimo) return notificados_.size();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard trava(mu_);
    return notificados_.size();
  }

  std::mutex mu_;
  std::vector<EstadoApp> notificados_;  // guardado por mu_
};

TEST_F(SessaoTeste, PrimeiraAberturaUsaPadroesENaoGravaNada) {
  auto s = Abrir();
  ASSERT_TRUE(s) << s.error().texto();
  auto estado = (*s)->Estado();
  EXPECT_TRUE(estado.Trabalhos.empty());
  EXPECT_EQ(estado.Configuracoes, (Configuracoes{(pasta_ / "Documentos").string(), kServidor, "ffmpeg", "ffprobe"}));
  EXPECT_FALSE(estado.Desenvolvimento);
  EXPECT_FALSE(fs::exists(pasta_ / "dados"));
  // O estado é enviado uma vez logo depois da abertura.
  ASSERT_EQ(EsperarNotificacoes(1), 1u);
  std::lock_guard trava(mu_);
  EXPECT_EQ(*CodificarEstado(notificados_[0]),
            std::string(R"({"trabalhos":[],"configuracoes":{"pastaDocumentos":")") + (pasta_ / "Documentos").string() +
                R"(","servidor":"https://transcricao.exemplo.com.br/v1","ffmpeg":"ffmpeg","ffprobe":"ffprobe"},)"
                R"("desenvolvimento":false,"servidorAdministrador":false})");
}

TEST_F(SessaoTeste, TrabalhosInterrompidosViramErroSemPerderOProgresso) {
  EscreverEstado(R"({"trabalhos":[
    {"id":"a","estado":"enviando","progresso":0.4,"upload":{"id":"up1","offset":4194304,"bytes":9000000},
     "preparado":"/d/audio-1/a.ogg","remoto":"r1"},
    {"id":"b","estado":"na_fila"},{"id":"c","estado":"processando","mensagem":"x"},
    {"id":"d","estado":"pronto","documentoId":"d"},{"id":"e","estado":"erro","mensagem":"falhou"},
    {"id":"f","estado":"cancelado","mensagem":"Trabalho cancelado."}],
    "config":{"pastaDocumentos":"/docs","servidor":"https://outro.exemplo.com","ffprobe":"ffprobe"},
    "limpezas":null})");
  const std::string antes = LerEstado();
  auto s = Abrir();
  ASSERT_TRUE(s) << s.error().texto();
  auto estado = (*s)->Estado();
  ASSERT_EQ(estado.Trabalhos.size(), 6u);
  const char* kMsg = "O aplicativo foi fechado durante este trabalho. Clique em Tentar novamente.";
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(estado.Trabalhos[i].Estado, "erro");
    EXPECT_EQ(estado.Trabalhos[i].Mensagem, kMsg);
  }
  EXPECT_EQ(estado.Trabalhos[0].Progresso, 0.4);
  EXPECT_EQ(estado.Trabalhos[3].Estado, "pronto");
  EXPECT_EQ(estado.Trabalhos[4].Mensagem, "falhou");
  EXPECT_EQ(estado.Trabalhos[5].Estado, "cancelado");
  // Sem modo de desenvolvimento, o endereço gravado dá lugar ao embutido; "ffmpeg" ausente fica vazio.
  EXPECT_EQ(estado.Configuracoes, (Configuracoes{"/docs", kServidor, "", "ffprobe"}));
  EXPECT_EQ(LerEstado(), antes);  // a recuperação não regrava o arquivo

  // A próxima mudança persistida grava o progresso do envio intacto.
  ASSERT_TRUE((*s)->Configurar({"/tmp", "", "", ""}));
  auto gravado = DecodificarPersistencia(LerEstado());
  ASSERT_TRUE(gravado);
  EXPECT_EQ(gravado->Trabalhos[0].Upload, (UploadPersistido{"up1", 4194304, 9000000}));
  EXPECT_EQ(gravado->Trabalhos[0].Preparado, "/d/audio-1/a.ogg");
  EXPECT_EQ(gravado->Trabalhos[0].Remoto, "r1");
  EXPECT_EQ(gravado->Trabalhos[0].Estado, "erro");
}

// Um fechamento abrupto deixa pastas de áudio e temporários; a abertura seguinte apaga os antigos sem dono.
TEST_F(SessaoTeste, AberturaApagaSobrasAntigasSemDono) {
  const fs::path dados = pasta_ / "dados", docs = pasta_ / "Documentos", docsDoTrabalho = pasta_ / "docs-antigos";
  EscreverEstado(R"({"trabalhos":[{"id":"a","estado":"erro","preparado":")" + (dados / "audio-1" / "a.ogg").string() +
                 R"(","documentoPasta":")" + docsDoTrabalho.string() + R"("}],"config":{"pastaDocumentos":")" +
                 docs.string() + R"(","servidor":")" + kServidor + R"("}})");
  const auto antigo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  const auto futuro = fs::file_time_type::clock::now() + std::chrono::hours(1);
  struct Caso {
    fs::path caminho;
    bool pasta;
    bool recente;
    bool fica;
  } casos[] = {
      {dados / "audio-1", true, false, true},    // do trabalho "a"
      {dados / "audio-2", true, false, false},   // extração interrompida
      {dados / "audio-3", true, true, true},     // mais nova que a sessão
      {dados / "audiox", true, false, true},
      {dados / ".vbt-123", false, false, false},
      {dados / ".vbt-456", false, true, true},
      {dados / "ffmpeg-9.0.2", true, false, true},
      {dados / "ffmpeg-instalar-55", true, false, false},
      {dados / "ffmpeg-download-66.zip", false, false, false},
      {dados / "ffmpeg-download-67.zip", false, true, true},
      {docs / ".vbt-7", false, false, false},
      {docs / "doc.vbt", false, false, true},
      {docsDoTrabalho / ".vbt-8", false, false, false},
      {docsDoTrabalho / "indice.json", false, false, true},
  };
  for (const auto& c : casos) {
    if (c.pasta) {
      teste::EscreverArquivo(c.caminho / "parcial.ogg", "x");
    } else {
      teste::EscreverArquivo(c.caminho, "x");
    }
    fs::last_write_time(c.caminho, c.recente ? futuro : antigo);
  }
  // Um link com nome de sobra não é seguido nem apagado.
  teste::EscreverArquivo(pasta_ / "fora" / "importante.ogg", "x");
  fs::create_directory_symlink(pasta_ / "fora", dados / "audio-link");

  auto s = Abrir();
  ASSERT_TRUE(s) << s.error().texto();
  for (const auto& c : casos) EXPECT_EQ(fs::exists(c.caminho), c.fica) << c.caminho;
  EXPECT_TRUE(fs::is_symlink(dados / "audio-link"));
  EXPECT_TRUE(fs::exists(pasta_ / "fora" / "importante.ogg"));
}

TEST_F(SessaoTeste, ArquivoDeEstadoRuimFalhaAAberturaSemTocarNele) {
  const char* kInvalido = "O índice da fila está inválido. Preserve os arquivos e confira a pasta de dados.";
  struct Caso {
    const char* conteudo;
    const char* mensagem;
  } casos[] = {
      {R"({"trabalhos":[{"id":1}]})", kInvalido},
      {R"({"trabalhos":{}})", kInvalido},
      {R"({"config":{}} {"config":{}})", kInvalido},
      {R"({"trabalhos":[)", kInvalido},
      {"", kInvalido},
      {R"({"config":{"servidor":""}})", "Endereço do servidor inválido."},
      {R"({"config":{"servidor":"http://10.0.0.1"}})", "O servidor precisa usar conexão HTTPS."},
      {nullptr, kInvalido},  // aninhado fundo demais
  };
  const std::string fundo = teste::JsonAninhado(400000);
  for (auto c : casos) {
    if (!c.conteudo) c.conteudo = fundo.c_str();
    EscreverEstado(c.conteudo);
    auto s = Abrir();
    ASSERT_FALSE(s) << c.conteudo;
    EXPECT_EQ(s.error().texto(), c.mensagem) << c.conteudo;
    EXPECT_EQ(LerEstado(), c.conteudo);
  }
}

TEST_F(SessaoTeste, ArquivoDeEstadoIlegivelFalhaEmVezDeComecarVazio) {
  fs::create_directories(pasta_ / "dados" / "estado.json");
  auto s = Abrir();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().tipo(), TipoErro::Sistema);
  EXPECT_TRUE(fs::is_directory(pasta_ / "dados" / "estado.json"));

  // Um FIFO é recusado na hora, sem esperar quem escreva nele.
  fs::remove(pasta_ / "dados" / "estado.json");
  ASSERT_EQ(::mkfifo((pasta_ / "dados" / "estado.json").c_str(), 0600), 0);
  auto fifo = Abrir();
  ASSERT_FALSE(fifo);
  EXPECT_EQ(fifo.error().texto(), "open " + (pasta_ / "dados" / "estado.json").string() + ": não é um arquivo comum.");
  EXPECT_TRUE(fs::is_fifo(pasta_ / "dados" / "estado.json"));
}

TEST_F(SessaoTeste, EnderecoEmbutidoValidadoConformeOModo) {
  EXPECT_EQ(Abrir(false, "http://127.0.0.1:9000").error().texto(), "O servidor precisa usar conexão HTTPS.");
  EXPECT_TRUE(Abrir(true, "http://127.0.0.1:9000"));
  EscreverEstado(R"({"config":{"servidor":"http://localhost:7000"},"trabalhos":null})");
  auto dev = Abrir(true, "http://127.0.0.1:9000");
  ASSERT_TRUE(dev);
  EXPECT_EQ((*dev)->Estado().Configuracoes.Servidor, "http://localhost:7000");
  EXPECT_TRUE((*dev)->Estado().Desenvolvimento);
}

// O endereço do administrador pode ser HTTP ao próprio computador; o arquivo do usuário continua sem mudá-lo.
TEST_F(SessaoTeste, EnderecoDoAdministradorAceitaHttpLocal) {
  EXPECT_EQ(Abrir(false, "http://192.168.0.9:8787", true).error().texto(), "O servidor precisa usar conexão HTTPS.");
  EscreverEstado(R"({"config":{"servidor":"https://outro.exemplo.com"},"trabalhos":null})");
  {
    auto s = Abrir(false, "http://127.0.0.1:8787", true);
    ASSERT_TRUE(s) << s.error().texto();
    auto estado = (*s)->Estado();
    EXPECT_EQ(estado.Configuracoes.Servidor, "http://127.0.0.1:8787");
    EXPECT_TRUE(estado.ServidorAdministrador);
    EXPECT_FALSE(estado.Desenvolvimento);
    // Guardar a pasta revalida o endereço atual: o HTTP local do administrador não a impede.
    ASSERT_TRUE((*s)->Configurar({(pasta_ / "docs").string(), "https://ignorado.exemplo.com", "", ""}));
  }
  // Quando o administrador volta ao HTTPS, o HTTP local que ficou gravado não impede a abertura.
  auto depois = Abrir(false, kServidor, true);
  ASSERT_TRUE(depois) << depois.error().texto();
  EXPECT_EQ((*depois)->Estado().Configuracoes.Servidor, kServidor);
  // Sem o arquivo do administrador, o embutido também abre sobre esse estado, e a interface não é avisada.
  depois->reset();
  auto embutido = Abrir();
  ASSERT_TRUE(embutido) << embutido.error().texto();
  EXPECT_FALSE((*embutido)->Estado().ServidorAdministrador);
}

TEST_F(SessaoTeste, ConfigurarValidaCriaAPastaEPersiste) {
  auto s = Abrir();
  ASSERT_TRUE(s);
  auto& sessao = **s;
  const auto notificacoes = EsperarNotificacoes(1);
  auto relativo = sessao.Configurar({"Documentos/Verbeta", kServidor, "ffmpeg", "ffprobe"});
  EXPECT_EQ(relativo.error().texto(), "Escolha uma pasta com caminho completo para os documentos.");
  teste::EscreverArquivo(pasta_ / "arquivo", "x");
  auto ruim = sessao.Configurar({(pasta_ / "arquivo" / "sub").string(), kServidor, "", ""});
  EXPECT_EQ(ruim.error().texto(), "Não foi possível usar essa pasta de documentos.");
  EXPECT_FALSE(fs::exists(pasta_ / "dados"));

  auto docs = (pasta_ / "novos" / "docs").string();
  ASSERT_TRUE(sessao.Configurar({docs, "https://outro.exemplo.com", "/bin/ffmpeg", "/bin/ffprobe"}));
  EXPECT_TRUE(fs::is_directory(docs));
  // Fora do modo de desenvolvimento, endereço e programas continuam os atuais.
  EXPECT_EQ(sessao.Estado().Configuracoes, (Configuracoes{docs, kServidor, "ffmpeg", "ffprobe"}));
  EXPECT_EQ(LerEstado(), R"({"trabalhos":[],"config":{"pastaDocumentos":")" + docs +
                             R"(","servidor":"https://transcricao.exemplo.com.br/v1","ffmpeg":"ffmpeg","ffprobe":"ffprobe"},)"
                             R"("limpezas":[]})");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(EsperarNotificacoes(notificacoes), notificacoes);  // Configurar não notifica
}

TEST_F(SessaoTeste, ConfigurarEmDesenvolvimentoUsaEnderecoEProgramasDoArgumento) {
  auto s = Abrir(true, "http://127.0.0.1:9000");
  ASSERT_TRUE(s);
  auto& sessao = **s;
  auto docs = (pasta_ / "docs").string();
  EXPECT_EQ(sessao.Configurar({docs, "http://192.168.1.2", "", ""}).error().texto(),
            "O servidor precisa usar conexão HTTPS.");
  EXPECT_EQ(sessao.Estado().Configuracoes.Servidor, "http://127.0.0.1:9000");
  ASSERT_TRUE(sessao.Configurar({docs, "http://localhost:7000", "/opt/ff/ffmpeg", "/opt/ff/ffprobe"}));
  EXPECT_EQ(sessao.Estado().Configuracoes, (Configuracoes{docs, "http://localhost:7000", "/opt/ff/ffmpeg", "/opt/ff/ffprobe"}));
}

TEST_F(SessaoTeste, FecharCancelaOContextoDaSessaoSemAfetarOPai) {
  auto s = Abrir();
  ASSERT_TRUE(s);
  (*s)->Fechar();
  EXPECT_TRUE((*s)->Contexto()->Cancelado());
  EXPECT_FALSE(raiz_->Cancelado());
}

}  // namespace
}  // namespace verbeta
