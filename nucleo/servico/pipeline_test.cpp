// Testes de integração do pipeline: ffmpeg e ffprobe reais, o serviço de referência no loopback e pastas reais.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "nucleo/documento/repositorio.h"
#include "nucleo/servico/registros_json.h"
#include "nucleo/servico/servico.h"
#include "servico-referencia/servico.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using referencia::ConfigServico;
using referencia::LerRegraFalha;
using referencia::ServicoReferencia;

// The reference service and the session are both started with this token, and every request is
// later checked to carry it as a Bearer header.
constexpr const char* kToken = "segredo-de-teste";

// Each test gets a fresh temporary folder holding the reference service's files, the session data,
// the documents and the generated recordings.
class PipelineTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigServico config;
    config.pasta = pasta_ / "servico";
    config.token = kToken;
    config.fila = 0;
    config.passos = 0;
    auto s = ServicoReferencia::Iniciar(config);
    ASSERT_TRUE(s) << s.error().texto();
    remoto_ = std::move(*s);
    // The session opens only after the reference service is running, because NovaSessao needs its
    // address.
    Abrir();
  }
  void TearDown() override { Fechar(); }

  void Abrir() {
    // The argument true opens the session in development mode, so preparar uses the configured
    // ffmpeg and ffprobe and downloads nothing, and Configurar accepts new tool paths.
    auto s = Servico::NovaSessao({raiz_, pasta_ / "dados", (pasta_ / "docs").string(), remoto_->Endereco(), true,
                                  [this](const EstadoApp& e) {
                                    std::lock_guard trava(mu_);
                                    for (const auto& t : e.Trabalhos) {
                                      // Every notification appends one "estado|mensagem" entry per
                                      // job, so the list records each state a job went through.
                                      estados_.push_back(t.Estado + "|" + t.Mensagem);
                                      // O arquivo de estado no instante em que o "pronto" é anunciado.
                                      if (t.Estado == "pronto" && noPronto_.empty())
                                        noPronto_ = teste::LerArquivo(pasta_ / "dados" / "estado.json");
                                    }
                                  },
                                  {}, kToken});
    ASSERT_TRUE(s) << s.error().texto();
    servico_ = *s;
  }
  void Fechar() {
    if (!servico_) return;
    servico_->Fechar();
    servico_.reset();
  }
  // The rule text goes to the reference service's own parser; the test asserts only that parsing
  // succeeds.
  void Falha(const std::string& regra) { remoto_->falhas().Acrescentar(*LerRegraFalha(regra)); }

  // Uma gravação curta gerada pelo ffmpeg de verdade.
  std::string Gravacao(const std::string& nome, int segundos = 3) {
    auto caminho = pasta_ / "gravacoes" / nome;
    fs::create_directories(caminho.parent_path());
    // lavfi's sine source writes a 440 Hz tone lasting the given number of seconds, so each test
    // has a real recording with a known duration.
    std::string comando = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=" +
                          std::to_string(segundos) + " '" + caminho.string() + "'";
    EXPECT_EQ(std::system(comando.c_str()), 0);
    return caminho.string();
  }

  // Um ffmpeg de mentira: lista os codificadores com o de verdade e, na extração, roda `acao`.
  void FfmpegFalso(const std::string& acao) {
    auto script = pasta_ / "ffmpeg-falso";
    // Encoder listing is passed to the real ffmpeg; for any other call the loop leaves the last
    // argument, the output path, in $ultimo before running the action.
    std::ofstream(script) << "#!/bin/sh\ncase \"$*\" in *-encoders*) exec ffmpeg \"$@\";; esac\n"
                          << "for ultimo; do :; done\n" << acao << "\n";
    fs::permissions(script, fs::perms::owner_all);
    // The fake script replaces only ffmpeg; the real ffprobe still inspects the recording.
    ASSERT_TRUE(servico_->Configurar({(pasta_ / "docs").string(), remoto_->Endereco(), script.string(), "ffprobe"}));
  }

  // Selects the file, then starts one job from it and returns the ID of the last job in the list,
  // which is the one just created.
  std::string Iniciar(const std::string& gravacao, const std::string& titulo = "Audiência") {
    auto sel = servico_->Selecionar({gravacao});
    EXPECT_TRUE(sel) << (sel ? "" : sel.error().texto());
    NovoTrabalho novo{titulo, "juridico", MapaTexto{{"processo", "123"}}, std::vector<std::string>{"termo"}, true, 2};
    auto ok = servico_->Iniciar({(*sel)[0].ID}, novo);
    EXPECT_TRUE(ok) << (ok ? "" : ok.error().texto());
    return servico_->Estado().Trabalhos.back().ID;
  }

  TrabalhoLocal Trabalho(const std::string& id) {
    for (const auto& t : servico_->Estado().Trabalhos)
      if (t.ID == id) return t;
    return {};
  }

  // Polls every 20 ms until the job reaches "pronto", "erro" or "cancelado"; on timeout it records
  // a failure and returns the job as it stands.
  TrabalhoLocal EsperarFim(const std::string& id, std::chrono::seconds limite = 60s) {
    auto fim = std::chrono::steady_clock::now() + limite;
    while (std::chrono::steady_clock::now() < fim) {
      auto t = Trabalho(id);
      if (t.Estado == "pronto" || t.Estado == "erro" || t.Estado == "cancelado") return t;
      std::this_thread::sleep_for(20ms);
    }
    ADD_FAILURE() << "o trabalho não terminou";
    return Trabalho(id);
  }

  template <class F>
  bool EsperarAte(F condicao, std::chrono::seconds limite = 20s) {
    auto fim = std::chrono::steady_clock::now() + limite;
    while (!condicao()) {
      if (std::chrono::steady_clock::now() > fim) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }

  // Repete o trabalho assim que o pipeline anterior terminar de sair.
  Resultado<void> Repetir(const std::string& id) {
    Resultado<void> r;
    // Repetir is retried until accepted because the previous pipeline may still be leaving; after
    // 5 s the last result is returned.
    EsperarAte([&] { return (r = servico_->Repetir(id)).has_value(); }, 5s);
    return r;
  }

  // Reads the state file itself rather than the session's memory, so tests see exactly what a
  // restart would load.
  Persistencia Gravado() { return *DecodificarPersistencia(teste::LerArquivo(pasta_ / "dados" / "estado.json")); }

  std::vector<std::string> Estados() {
    std::lock_guard trava(mu_);
    return estados_;
  }

  teste::PastaTemporaria pasta_;
  Ctx raiz_ = Contexto::Raiz();
  std::unique_ptr<ServicoReferencia> remoto_;
  std::shared_ptr<Servico> servico_;
  std::mutex mu_;
  std::vector<std::string> estados_;  // guardado por mu_
  std::string noPronto_;              // guardado por mu_
};

// Matches on method plus any part of the path, e.g. "DELETE" with "/v1/transcricoes/" matches a
// delete of any job.
bool TemPedido(const std::vector<referencia::PedidoRecebido>& pedidos, const std::string& metodo,
               const std::string& trecho) {
  for (const auto& p : pedidos)
    if (p.metodo == metodo && p.caminho.find(trecho) != std::string::npos) return true;
  return false;
}

TEST_F(PipelineTeste, DaGravacaoAoDocumentoNaPastaDoTrabalho) {
  auto gravacao = Gravacao("audiencia.wav");
  auto id = Iniciar(gravacao);
  // A pasta mudou depois da criação: o documento vai para a pasta do trabalho.
  ASSERT_TRUE(servico_->Configurar({(pasta_ / "outra").string(), remoto_->Endereco(), "ffmpeg", "ffprobe"}));

  auto t = EsperarFim(id);
  ASSERT_EQ(t.Estado, "pronto") << t.Mensagem;
  EXPECT_EQ(t.Progresso, 1);
  // The saved document takes the job's ID.
  EXPECT_EQ(t.DocumentoID, id);
  EXPECT_EQ(t.Mensagem, "");
  EXPECT_FALSE(t.EstimativaS);

  auto aberto = Repositorio(pasta_ / "docs").Abrir(id);
  ASSERT_TRUE(aberto) << aberto.error().texto();
  EXPECT_EQ(aberto->Original, gravacao);
  EXPECT_EQ(aberto->Doc.Titulo, "Audiência");
  EXPECT_EQ(aberto->Doc.Midia.Arquivo, "audiencia.wav");
  EXPECT_NEAR(aberto->Doc.Midia.DuracaoS, 3, 0.1);
  EXPECT_FALSE(aberto->Doc.Segmentos->empty());
  EXPECT_EQ((*aberto->Doc.Metadados)["processo"], "123");
  EXPECT_FALSE(fs::exists(pasta_ / "outra" / (id + ".vbt")));

  // O áudio preparado e a pasta dele foram apagados; o trabalho remoto também.
  EXPECT_TRUE(EsperarAte([&] { return TemPedido(remoto_->Pedidos(), "DELETE", "/v1/transcricoes/"); }));
  // No "audio-" folder is left in the data folder once the prepared audio is removed.
  for (const auto& e : fs::directory_iterator(pasta_ / "dados"))
    EXPECT_NE(e.path().filename().string().rfind("audio-", 0), 0u) << e.path();
  // Os picos da forma de onda ficam prontos em segundo plano, sem esperar o documento ser aberto.
  const auto picos = pasta_ / "dados" / "picos" / (aberto->Doc.Midia.SHA256 + ".vbp");
  EXPECT_TRUE(EsperarAte([&] { return fs::exists(picos); })) << picos;
  auto pedidos = remoto_->Pedidos();
  // Every request, including the delete, must carry the session token.
  for (const auto& p : pedidos) EXPECT_EQ(p.cabecalhos.at("Authorization"), std::string("Bearer ") + kToken) << p.caminho;
  // A entrada sai do estado logo depois da resposta do DELETE.
  EXPECT_TRUE(EsperarAte([&] { return Gravado().Limpezas.empty(); }));
  {
    // A exclusão remota pendente foi gravada junto com o "pronto", antes de ser feita.
    std::lock_guard trava(mu_);
    // The state file captured when "pronto" was announced must already list the pending delete for
    // this job's remote ID.
    auto noPronto = DecodificarPersistencia(noPronto_);
    ASSERT_TRUE(noPronto) << noPronto_;
    EXPECT_EQ(noPronto->Trabalhos.at(0).Estado, "pronto");
    ASSERT_EQ(noPronto->Limpezas.size(), 1u);
    EXPECT_EQ(noPronto->Limpezas[0].Servidor, remoto_->Endereco());
    EXPECT_EQ(noPronto->Limpezas[0].ID, noPronto->Trabalhos[0].Remoto);
  }

  auto estados = Estados();
  // Each of the four states must have been announced at least once, with an empty message.
  for (const char* e : {"preparando|", "enviando|", "processando|", "pronto|"})
    EXPECT_NE(std::find(estados.begin(), estados.end(), e), estados.end()) << e;
}

TEST_F(PipelineTeste, CancelarNaExtracaoMataOProgramaETerminaCancelado) {
  auto marca = pasta_ / "extraindo";
  // exec keeps the shell's PID, so the PID written to the mark file is the one of the sleeping
  // process.
  FfmpegFalso("echo $$ > '" + marca.string() + "'; exec sleep 60");
  auto id = Iniciar(Gravacao("a.wav"));
  // Waits up to 500 × 20 ms = 10 s for the fake extraction to start.
  for (int i = 0; i < 500 && teste::LerArquivo(marca).empty(); ++i) std::this_thread::sleep_for(20ms);
  pid_t pid = std::stoi(teste::LerArquivo(marca));

  ASSERT_TRUE(servico_->Cancelar(id));
  auto t = EsperarFim(id, 10s);
  EXPECT_EQ(t.Estado, "cancelado");
  EXPECT_EQ(t.Mensagem, "Trabalho cancelado.");
  // Cancelar marca o trabalho na hora; o pipeline mata e colhe o programa logo depois.
  EXPECT_TRUE(EsperarAte([&] { return ::kill(pid, 0) != 0; }, 5s));
  // A cancelled extraction must not leave a prepared path in the state file.
  EXPECT_TRUE(Gravado().Trabalhos[0].Preparado.empty());
}

TEST_F(PipelineTeste, EnvioInterrompidoRetomaDoOffsetConfirmado) {
  // Um áudio "preparado" de 9 MiB: três partes.
  auto grande = pasta_ / "grande.ogg";
  // 9 << 20 is 9 × 1,048,576 = 9,437,184 bytes.
  teste::EscreverArquivo(grande, std::string(9 << 20, 'v'));
  FfmpegFalso("cp '" + grande.string() + "' \"$ultimo\"");
  Falha("parte:lento=200:0");
  auto id = Iniciar(Gravacao("a.wav"));
  // Depois da primeira parte confirmada, toda parte cai no meio.
  for (int i = 0; i < 1000 && Gravado().Trabalhos.at(0).Upload.Offset < (4 << 20); ++i) std::this_thread::sleep_for(10ms);
  remoto_->falhas().Limpar();
  Falha("parte:derrubar=0:0");
  auto t = EsperarFim(id);
  ASSERT_EQ(t.Estado, "erro");
  EXPECT_EQ(t.Mensagem, "A conexão caiu durante o envio. O progresso confirmado será retomado.");
  auto confirmado = Gravado().Trabalhos[0].Upload;
  EXPECT_GE(confirmado.Offset, 4 << 20);
  // The total recorded is the full file size, not the part already confirmed.
  EXPECT_EQ(confirmado.Bytes, 9 << 20);

  remoto_->falhas().Limpar();
  const auto antes = remoto_->Pedidos().size();
  ASSERT_TRUE(Repetir(id));
  t = EsperarFim(id);
  ASSERT_EQ(t.Estado, "pronto") << t.Mensagem;
  std::int64_t enviados = 0;
  bool criouOutro = false;
  auto pedidos = remoto_->Pedidos();
  for (auto i = antes; i < pedidos.size(); ++i) {
    if (pedidos[i].metodo == "PATCH") enviados += pedidos[i].bytesCorpo;
    if (pedidos[i].metodo == "POST" && pedidos[i].caminho.ends_with("/v1/uploads")) criouOutro = true;
  }
  // The retry sends only the rest: with 6 MiB confirmed, the PATCH bodies after the retry add up
  // to 3 MiB.
  EXPECT_EQ(enviados, (9 << 20) - confirmado.Offset);  // só o resto
  // Resuming reuses the stored upload id instead of creating a new upload.
  EXPECT_FALSE(criouOutro);
}

TEST_F(PipelineTeste, GravacaoMudadaAntesDeRepetirEncerraComAviso) {
  Falha("criar:400:1");
  auto gravacao = Gravacao("a.wav");
  auto id = Iniciar(gravacao);
  ASSERT_EQ(EsperarFim(id).Estado, "erro");
  // The job failed after extraction, so the prepared audio is kept for a retry.
  EXPECT_FALSE(Gravado().Trabalhos[0].Preparado.empty());
  // Appending bytes changes the original's SHA256, which preparar compares before reusing the
  // prepared audio.
  std::ofstream(gravacao, std::ios::app) << "mais bytes";
  ASSERT_TRUE(Repetir(id));
  auto t = EsperarFim(id);
  EXPECT_EQ(t.Estado, "erro");
  EXPECT_EQ(t.Mensagem, "A gravação original mudou. Inicie outro trabalho com o arquivo atual.");
}

TEST_F(PipelineTeste, ServicoSemEnvioRetomavelRecebeNumPedidoSoComAChaveDoTrabalho) {
  Falha("criar:404:0");
  auto id = Iniciar(Gravacao("a.wav"));
  auto t = EsperarFim(id);
  ASSERT_EQ(t.Estado, "pronto") << t.Mensagem;
  bool achou = false;
  for (const auto& p : remoto_->Pedidos())
    if (p.metodo == "POST" && p.caminho.ends_with("/v1/transcricoes")) {
      achou = true;
      // The single-request fallback sends the job ID as Idempotency-Key.
      EXPECT_EQ(p.cabecalhos.at("Idempotency-Key"), id);
    }
  EXPECT_TRUE(achou);
}

TEST_F(PipelineTeste, ReinicioDuranteOAcompanhamentoSoConsultaDeNovo) {
  // The first reference service is replaced by one with another folder and its own settings, and
  // the session is reopened so it points at the new address.
  remoto_.reset();
  ConfigServico config;
  config.pasta = pasta_ / "servico2";
  config.token = kToken;
  config.fila = 1;
  config.passos = 1;
  config.porta = 0;
  remoto_ = std::move(*ServicoReferencia::Iniciar(config));
  Fechar();
  Abrir();
  auto id = Iniciar(Gravacao("a.wav"));
  // Waits until Remoto is in the state file, then closes while the job is still being tracked.
  for (int i = 0; i < 1000 && Gravado().Trabalhos.at(0).Remoto.empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_FALSE(Gravado().Trabalhos[0].Remoto.empty());
  Fechar();

  Abrir();
  auto t = Trabalho(id);
  // recuperarInterrompidos turned the unfinished job into an error with the restart message.
  EXPECT_EQ(t.Estado, "erro");
  EXPECT_EQ(t.Mensagem, "O aplicativo foi fechado durante este trabalho. Clique em Tentar novamente.");
  const auto antes = remoto_->Pedidos().size();
  ASSERT_TRUE(Repetir(id));
  t = EsperarFim(id);
  ASSERT_EQ(t.Estado, "pronto") << t.Mensagem;
  auto pedidos = remoto_->Pedidos();
  for (auto i = antes; i < pedidos.size(); ++i)
    EXPECT_TRUE(pedidos[i].metodo == "GET" || pedidos[i].metodo == "DELETE") << pedidos[i].metodo << " " << pedidos[i].caminho;
}

TEST_F(PipelineTeste, LimpezaRemotaQueFalhaEAdiadaESobreviveAoReinicio) {
  Falha("apagar:503:0");
  auto id = Iniciar(Gravacao("a.wav"));
  ASSERT_EQ(EsperarFim(id).Estado, "pronto");
  const char* kAdiada = "Documento salvo. A limpeza do resultado no servidor será tentada novamente.";
  // The job turns "pronto" first; the deferred-cleanup message appears only after the delete has
  // failed.
  EXPECT_TRUE(EsperarAte([&] { return Trabalho(id).Mensagem == kAdiada; }));
  EXPECT_EQ(Trabalho(id).Estado, "pronto");
  auto limpezas = Gravado().Limpezas;
  ASSERT_EQ(limpezas.size(), 1u);
  EXPECT_EQ(limpezas[0].Servidor, remoto_->Endereco());
  Fechar();

  remoto_->falhas().Limpar();
  Abrir();
  // After reopening with the failure rules cleared, the pending delete is retried and its entry
  // leaves the state file.
  EXPECT_TRUE(EsperarAte([&] { return Gravado().Limpezas.empty(); }));
  // The stored message is not cleared by the later successful cleanup.
  EXPECT_EQ(Trabalho(id).Mensagem, kAdiada);
}

}  // namespace
}  // namespace verbeta
