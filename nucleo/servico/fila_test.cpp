// Testes da fila: seleção, criação com títulos e vocabulário, cancelamento, repetição, ordem do trabalhador e documentos.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "nucleo/documento/repositorio.h"
#include "nucleo/servico/registros_json.h"
#include "nucleo/servico/servico.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Processador de teste: registra a ordem e segura cada trabalho até ser liberado; termina "cancelado" quando
// o contexto do trabalho foi cancelado até lá, senão "pronto".
class ProcessadorControlado {
 public:
  // Records the title and publishes the job ID as in progress, all under `mu_`, so
  // `EsperarEmAndamento` wakes up. It then blocks until a permit from `Liberar` exists and uses up
  // exactly one. The cancel flag is read only after the lock is released, so a `Cancelar` issued
  // while the job is held ends it as "cancelado". The final `true` passed to `alterar` is the
  // persist flag that the `AlterarPersiste` test exercises with both values.
  void operator()(Servico& s, const RegistroTrabalho& t, const Ctx& ctx) {
    {
      std::unique_lock trava(mu_);
      ordem_.push_back(t.Titulo);
      emAndamento_ = t.ID;
      cv_.notify_all();
      // Permits granted before a job arrives are kept. `Liberar(4)` while job one is held
      // therefore lets jobs two to four pass with no further calls.
      cv_.wait(trava, [&] { return liberados_ > 0; });
      --liberados_;
      // Cleared so that the next `EsperarEmAndamento` blocks until a new job starts instead of
      // returning the ID of the job that was just released.
      emAndamento_.clear();
    }
    bool cancelado = ctx->Cancelado();
    s.alterar(t.ID, [cancelado](RegistroTrabalho& r) {
      r.Estado = cancelado ? "cancelado" : "pronto";
      r.Mensagem = cancelado ? "Trabalho cancelado." : "";
    }, true);
  }
  // Permits add up. `TearDown` grants 1000 so that no job, held now or started later, can stay
  // blocked on `cv_`.
  void Liberar(int n = 1) {
    std::lock_guard trava(mu_);
    liberados_ += n;
    cv_.notify_all();
  }
  // Gives up after 10 s and then returns an empty string, so a job that never starts fails the
  // assertions instead of hanging the test.
  std::string EsperarEmAndamento() {
    std::unique_lock trava(mu_);
    cv_.wait_for(trava, 10s, [&] { return !emAndamento_.empty(); });
    return emAndamento_;
  }
  // Returns a copy taken under the lock, because the worker may still be appending.
  std::vector<std::string> Ordem() {
    std::lock_guard trava(mu_);
    return ordem_;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> ordem_;
  std::string emAndamento_;
  int liberados_ = 0;
};

class FilaTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    // The notification callback counts only calls made on the test thread. The worker and the
    // maintenance loop also notify whenever they choose, which would make an exact count
    // unreliable.
    auto aberto = Servico::NovaSessao({raiz_, pasta_ / "dados", (pasta_ / "docs").string(), "https://s.exemplo.com", false,
                                  [this](const EstadoApp&) {
                                    if (std::this_thread::get_id() == fioDoTeste_) ++notificacoesDoTeste_;
                                  },
                                  [this](Servico& s, const RegistroTrabalho& t, const Ctx& c) { (*proc_)(s, t, c); }, ""});
    ASSERT_TRUE(aberto);
    servico_ = *aberto;
  }
  // The service is closed first and only then are all held jobs released. Releasing first could
  // let the worker pick up and block on queued jobs with no permits left.
  void TearDown() override {
    servico_->Fechar();
    proc_->Liberar(1000);
    servico_.reset();
  }
  // The content is a single byte. Only the name, the extension and the existence of the file
  // matter to the selection.
  std::string Gravacao(const std::string& nome) {
    auto caminho = pasta_ / "gravacoes" / nome;
    teste::EscreverArquivo(caminho, "x");
    return caminho.string();
  }
  // The result of `Selecionar` is dereferenced without a check, so this helper is only for names
  // that the service accepts.
  std::vector<std::string> Selecionar(std::vector<std::string> nomes) {
    std::vector<std::string> caminhos, ids;
    for (auto& n : nomes) caminhos.push_back(Gravacao(n));
    auto selecionados = servico_->Selecionar(caminhos);
    for (auto& a : *selecionados) ids.push_back(a.ID);
    return ids;
  }
  NovoTrabalho Novo(std::string titulo = "Ata") {
    return NovoTrabalho{std::move(titulo), "juridico", std::nullopt, std::nullopt, true, std::nullopt};
  }
  std::string Estado(std::size_t i) { return servico_->Estado().Trabalhos.at(i).Estado; }
  // Polls up to 1000 × 5 ms, about 5 s, and then asserts, so a state that never arrives fails with
  // the last value seen.
  void EsperarEstado(std::size_t i, const std::string& estado) {
    for (int k = 0; k < 1000 && Estado(i) != estado; ++k) std::this_thread::sleep_for(5ms);
    ASSERT_EQ(Estado(i), estado);
  }

  Ctx raiz_ = Contexto::Raiz();
  teste::PastaTemporaria pasta_;
  std::shared_ptr<ProcessadorControlado> proc_ = std::make_shared<ProcessadorControlado>();
  std::shared_ptr<Servico> servico_;
  // Notificações do próprio fio do teste: o trabalhador e a manutenção também notificam, quando quiserem.
  const std::thread::id fioDoTeste_ = std::this_thread::get_id();
  std::atomic<int> notificacoesDoTeste_{0};
};

// An accepted selection returns one entry per path, in order, with a 32-character ID. An empty
// selection succeeds with an empty list.
TEST_F(FilaTeste, SelecionarConfereTodosAntesDeRegistrar) {
  auto ok = servico_->Selecionar({Gravacao("a.MP3"), Gravacao("b.wav")});
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[0].Nome, "a.MP3");
  EXPECT_EQ((*ok)[0].ID.size(), 32u);
  EXPECT_TRUE(servico_->Selecionar({})->empty());

  // A directory whose name ends in ".mp3" passes the extension check but is reported as
  // unavailable, the same as a missing file.
  fs::create_directories(pasta_ / "pasta.mp3");
  struct Caso {
    std::vector<std::string> caminhos;
    const char* mensagem;
  } casos[] = {
      {{Gravacao("x.mp3"), "relativo.mp3"}, "Escolha arquivos de áudio ou vídeo em um formato aceito."},
      {{Gravacao("x.txt")}, "Escolha arquivos de áudio ou vídeo em um formato aceito."},
      {{(pasta_ / "pasta.mp3").string()}, "Um dos arquivos selecionados não está disponível."},
      {{(pasta_ / "nao-existe.mp3").string()}, "Um dos arquivos selecionados não está disponível."},
      // O sistema leria só até o NUL: um arquivo existente de outro tipo passaria.
      {{Gravacao("y.txt") + std::string("\0.mp3", 5)}, "Escolha arquivos de áudio ou vídeo em um formato aceito."},
      {{Gravacao("linha\nquebrada.mp3")}, "Escolha arquivos de áudio ou vídeo em um formato aceito."},
      {{Gravacao("tab\t.mp3")}, "Escolha arquivos de áudio ou vídeo em um formato aceito."},
      {{Gravacao("del\x7f.mp3")}, "Escolha arquivos de áudio ou vídeo em um formato aceito."},
  };
  // Every case is rejected as a whole. The first case shows that one valid file does not save a
  // selection that also has a relative path.
  for (const auto& c : casos) {
    auto r = servico_->Selecionar(c.caminhos);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), c.mensagem);
  }
}

// Count and title are checked before any ID lookup: 0 or 201 IDs fail, and so does a blank title.
// With two files each title becomes the trimmed title plus " · " plus the file name. The
// vocabulary {" termo ", "", "   "} is trimmed and its empty entries are dropped, leaving
// {"termo"}.
TEST_F(FilaTeste, IniciarLimitaIdsAparaTituloEVocabularioENomeiaPorArquivo) {
  EXPECT_EQ(servico_->Iniciar({}, Novo()).error().texto(), "Selecione de 1 a 200 arquivos.");
  EXPECT_EQ(servico_->Iniciar(std::vector<std::string>(201, "x"), Novo()).error().texto(), "Selecione de 1 a 200 arquivos.");
  EXPECT_EQ(servico_->Iniciar({"x"}, Novo("  ")).error().texto(), "Confira o título, o modelo e os dados do trabalho.");

  auto ids = Selecionar({"a.mp3", "b.wav"});
  auto usado = Selecionar({"c.mp3"});
  NovoTrabalho novo = Novo("  Ata  ");
  novo.Vocabulario = std::vector<std::string>{" termo ", "", "   "};
  ASSERT_TRUE(servico_->Iniciar(ids, novo));
  auto estado = servico_->Estado();
  ASSERT_EQ(estado.Trabalhos.size(), 2u);
  EXPECT_EQ(estado.Trabalhos[0].Titulo, "Ata \u00B7 a.mp3");
  EXPECT_EQ(estado.Trabalhos[1].Titulo, "Ata \u00B7 b.wav");

  // Reads the saved state file directly, to prove that each job stores its own original path,
  // documents folder and server.
  auto gravado = DecodificarPersistencia(teste::LerArquivo(pasta_ / "dados" / "estado.json"));
  ASSERT_TRUE(gravado);
  const auto& r = gravado->Trabalhos[1];
  EXPECT_EQ(r.Novo.Titulo, "Ata \u00B7 b.wav");
  EXPECT_EQ(r.Novo.Vocabulario, std::vector<std::string>{"termo"});
  EXPECT_EQ(r.Original, (pasta_ / "gravacoes" / "b.wav").string());
  EXPECT_EQ(r.DocumentoPasta, (pasta_ / "docs").string());
  EXPECT_EQ(r.Servidor, "https://s.exemplo.com");

  // Um id já usado (ou repetido) impede o trabalho inteiro; o válido continua utilizável.
  EXPECT_EQ(servico_->Iniciar({usado[0], ids[0]}, Novo()).error().texto(), "Selecione novamente os arquivos deste trabalho.");
  // Repeating one ID inside the same request is rejected in the same way as an ID that is already
  // used.
  EXPECT_EQ(servico_->Iniciar({usado[0], usado[0]}, Novo()).error().texto(), "Selecione novamente os arquivos deste trabalho.");
  // After the rejections the unused ID still works. With a single file the title gets no file
  // name, so "  Ata  " becomes "Ata".
  ASSERT_TRUE(servico_->Iniciar({usado[0]}, Novo("  Ata  ")));
  EXPECT_EQ(servico_->Estado().Trabalhos[2].Titulo, "Ata");

  // O título montado com o nome do arquivo passa do limite: recusado na hora, sem criar trabalho.
  auto dois = Selecionar({"d.mp3", "e.mp3"});
  // " · d.mp3" is 9 bytes in UTF-8 (the middle dot takes 2), so `longo` is 791 'T'. 791 + 9 = 800
  // is accepted, while one more 'T' gives 801 and is rejected before any job is created, so the
  // count stays at 3. "e.mp3" has the same length.
  const std::string longo(800 - std::string(" \u00B7 d.mp3").size(), 'T');
  EXPECT_EQ(servico_->Iniciar(dois, Novo(longo + "T")).error().texto(),
            "Confira o título, o modelo e os dados do trabalho.");
  EXPECT_EQ(servico_->Estado().Trabalhos.size(), 3u);
  ASSERT_TRUE(servico_->Iniciar(dois, Novo(longo)));
  EXPECT_EQ(servico_->Estado().Trabalhos[4].Titulo.size(), 800u);
  // Five jobs exist (2 + 1 + 2), and each one needs a permit to finish.
  proc_->Liberar(5);
}

// The first job is held before the others are queued, so index 0 shows "preparando" and index 1
// shows "na_fila". Four permits then drain the queue, and the recorded order must match the order
// of creation.
TEST_F(FilaTeste, TrabalhosRodamUmDeCadaVezNaOrdemDeCriacao) {
  ASSERT_TRUE(servico_->Iniciar(Selecionar({"1.mp3"}), Novo("um")));
  proc_->EsperarEmAndamento();
  ASSERT_TRUE(servico_->Iniciar(Selecionar({"2.mp3"}), Novo("dois")));
  ASSERT_TRUE(servico_->Iniciar(Selecionar({"3.mp3"}), Novo("três")));
  ASSERT_TRUE(servico_->Iniciar(Selecionar({"4.mp3"}), Novo("quatro")));
  EXPECT_EQ(Estado(0), "preparando");
  EXPECT_EQ(Estado(1), "na_fila");
  proc_->Liberar(4);
  EsperarEstado(3, "pronto");
  EXPECT_EQ(proc_->Ordem(), (std::vector<std::string>{"um", "dois", "três", "quatro"}));
}

// A queued job is cancelled at once. A running job cannot be repeated. After it is cancelled,
// `Repetir` asks to wait until the processor returns.
TEST_F(FilaTeste, CancelarERepetir) {
  EXPECT_EQ(servico_->Cancelar("nenhum").error().texto(), "Trabalho não encontrado.");
  ASSERT_TRUE(servico_->Iniciar(Selecionar({"a.mp3"}), Novo("roda")));
  ASSERT_TRUE(servico_->Iniciar(Selecionar({"b.mp3"}), Novo("espera")));
  auto rodando = proc_->EsperarEmAndamento();
  auto esperando = servico_->Estado().Trabalhos[1].ID;

  // Um trabalho na fila é cancelado sem nunca rodar.
  ASSERT_TRUE(servico_->Cancelar(esperando));
  EXPECT_EQ(servico_->Estado().Trabalhos[1].Mensagem, "Trabalho cancelado.");
  EXPECT_EQ(servico_->Repetir(rodando).error().texto(), "Este trabalho não pode ser reiniciado agora.");

  // Cancelar o que roda e repetir antes do fim do pipeline pede para aguardar; depois do fim, repete.
  ASSERT_TRUE(servico_->Cancelar(rodando));
  EXPECT_EQ(servico_->Repetir(rodando).error().texto(), "Aguarde o cancelamento terminar antes de tentar novamente.");
  proc_->Liberar();
  // The processor writes "cancelado" inside its own `alterar`, before it has returned. `Repetir`
  // can still refuse for a short time, hence the loop of up to 200 × 10 ms.
  EsperarEstado(0, "cancelado");
  Resultado<void> repetido = Falha("ainda não");
  for (int k = 0; k < 200 && !(repetido = servico_->Repetir(rodando)); ++k) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(repetido) << repetido.error().texto();
  EXPECT_EQ(proc_->EsperarEmAndamento(), rodando);
  proc_->Liberar();
  EsperarEstado(0, "pronto");
  // Once a job is "pronto", both cancel and repeat are refused. `Ordem` then shows "roda" twice,
  // and the cancelled "espera" never ran.
  EXPECT_EQ(servico_->Cancelar(rodando).error().texto(), "O documento já está salvo.");
  EXPECT_EQ(servico_->Repetir(rodando).error().texto(), "Este trabalho não pode ser reiniciado agora.");
  EXPECT_EQ(proc_->Ordem(), (std::vector<std::string>{"roda", "roda"}));
}

// Each `alterar` call notifies on the calling thread: the one without persistence and the one with
// an unknown ID both count, which gives `antes + 2`.
TEST_F(FilaTeste, AlterarPersisteQuandoPedidoEMarcaFalhaDeGravacao) {
  ASSERT_TRUE(servico_->Iniciar(Selecionar({"a.mp3"}), Novo()));
  auto id = proc_->EsperarEmAndamento();
  int antes = notificacoesDoTeste_;
  servico_->alterar(id, [](RegistroTrabalho& r) { r.Progresso = 0.5; }, false);
  servico_->alterar("inexistente", [](RegistroTrabalho&) {}, true);
  EXPECT_EQ(notificacoesDoTeste_, antes + 2);
  EXPECT_EQ(servico_->Estado().Trabalhos[0].Progresso, 0.5);

  // Gravação impossível: a pasta de dados virou arquivo.
  fs::remove_all(pasta_ / "dados");
  teste::EscreverArquivo(pasta_ / "dados", "");
  servico_->alterar(id, [](RegistroTrabalho& r) { r.Estado = "enviando"; }, true);
  auto t = servico_->Estado().Trabalhos[0];
  EXPECT_EQ(t.Estado, "enviando");
  EXPECT_EQ(t.Mensagem, "Não foi possível atualizar o índice local. Confira o espaço em disco.");
  proc_->Liberar();
}

// The document is saved in the job's original folder before `Configurar` moves the current folder.
// `CaminhoDocumento` and `Abrir` still resolve the known ID to the job's folder, while an unknown
// ID uses the current one.
TEST_F(FilaTeste, DocumentoNaPastaDoTrabalhoOuNaAtual) {
  ASSERT_TRUE(servico_->Iniciar(Selecionar({"a.mp3"}), Novo()));
  auto id = proc_->EsperarEmAndamento();
  Documento d = teste::DocumentoValido();
  d.ID = id;
  ASSERT_TRUE(Repositorio(pasta_ / "docs").Salvar("/orig.mp3", d));
  servico_->alterar(id, [&](RegistroTrabalho& r) { r.DocumentoID = id; }, false);
  proc_->Liberar();
  EsperarEstado(0, "pronto");
  ASSERT_TRUE(servico_->Configurar({(pasta_ / "outra").string(), "", "", ""}));

  EXPECT_EQ(servico_->CaminhoDocumento(id), (pasta_ / "docs" / (id + ".vbt")).string());
  EXPECT_EQ(servico_->CaminhoDocumento("x"), (pasta_ / "outra" / "x.vbt").string());
  auto aberto = servico_->Abrir(id);
  ASSERT_TRUE(aberto) << aberto.error().texto();
  EXPECT_EQ(aberto->Original, "/orig.mp3");
  // An ID containing a path step is refused before any path is built.
  EXPECT_EQ(servico_->Abrir("../x").error().texto(), "Identificador de documento inválido.");
}

}  // namespace
}  // namespace verbeta
