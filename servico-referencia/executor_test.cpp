// Testes dos trabalhos em segundo plano pelo HTTP: erro e prazo do motor, remoção durante a transcrição, e o
// reinício no meio de um trabalho cortado em peças (sem mandar de novo a peça já respondida) e de um envio.
#include <gtest/gtest.h>

#include "nucleo/base/http.h"
#include "nucleo/midia/midia_servico.h"
#include "servico-referencia/apoio_motor_test.h"
#include "servico-referencia/linha_comando.h"

namespace verbeta::referencia {
namespace {

using teste::MotorFalso;
using teste::ServicoComMotor;
namespace fs = std::filesystem;

// Options for the removal test. Three seconds of declared duration is enough for the job to reach
// the engine before it is deleted.
const Opcoes kOpcoes{.DuracaoS = 3};

// Um áudio pequeno qualquer: sem cortes, o motor o recebe como chegou.
fs::path AudioPequeno(const fs::path& pasta) {
  // FormatoDoAudio maps a leading "OggS" to .ogg, and the tests below expect the engine to receive
  // the file as audio.ogg. The filler only makes the file non-trivial in size.
  auto caminho = pasta / "pequeno.ogg";
  verbeta::teste::EscreverArquivo(caminho, "OggS" + std::string(4000, 'x'));
  return caminho;
}

// Both cases must end the job in "erro" with code falha_motor, carrying the engine's text
// unchanged. The second case shows that the deadline message comes from the piece's context.
TEST(Executor, ErroEPrazoDoMotorTerminamOTrabalhoEmErroComAMensagemDele) {
  struct Caso {
    const char* nome;
    MotorFalso::FnResposta responder;
    std::string mensagem;
  } casos[] = {
      {"erro do motor",
       [](const PedidoMotor&, const Ctx&) -> Resultado<ResultadoTranscricao> {
         return Falha("O motor de transcrição recusou a chave de acesso.");
       },
       "O motor de transcrição recusou a chave de acesso."},
      {"prazo da peça",
       [](const PedidoMotor&, const Ctx& ctx) -> Resultado<ResultadoTranscricao> {
         // Blocks until the piece's context is cancelled, which here only the deadline does. It
         // then returns the context's own error, so the expected text is produced by the
         // executor's deadline, not by the fake.
         ctx->EsperarCancelamento();
         return Falha(ctx->Verificar().error());
       },
       "O motor de transcrição não respondeu dentro do prazo de 2 s."},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    verbeta::teste::PastaTemporaria pasta;
    // A one-second configured deadline keeps the deadline case short.
    ServicoComMotor s(pasta / "servico", std::make_shared<MotorFalso>(c.responder), {.prazoS = 1});
    // O prazo da peça é o da configuração mais 2 s por segundo de áudio: 1 + 1 s.
    auto r = s.Transcrever(AudioPequeno(pasta.caminho()), Opcoes{.DuracaoS = 0.1});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), c.mensagem);
    EXPECT_EQ(r.error().codigo(), "falha_motor");
    // Exactly one request must have reached the engine, so a failed or timed-out piece is not sent
    // again.
    EXPECT_EQ(s.motor->Arquivos(), std::vector<std::string>{"audio.ogg"});
  }
}

TEST(Executor, ApagarDuranteATranscricaoCancelaOMotorELimpaTudo) {
  verbeta::teste::PastaTemporaria pasta;
  // This engine never answers on its own. It returns only once the job's context is cancelled, so
  // the test finishes only if deletion really cancels the piece in the engine.
  auto motor = std::make_shared<MotorFalso>([](const PedidoMotor&, const Ctx& ctx) -> Resultado<ResultadoTranscricao> {
    ctx->EsperarCancelamento();
    return Falha(Erro::Cancelado());
  });
  ServicoComMotor s(pasta / "servico", motor);
  auto id = s.cliente->Enviar(Contexto::Raiz(), {}, AudioPequeno(pasta.caminho()), kOpcoes, "k");
  ASSERT_TRUE(id);
  // Waiting for the engine to hold the request makes the deletion happen during transcription
  // rather than while the job is still queued.
  ASSERT_TRUE(motor->EsperarPedido("audio.ogg"));
  ASSERT_TRUE(s.cliente->Apagar(Contexto::Raiz(), *id));
  // O motor foi liberado (o serviço para sem esperar o prazo) e nada do trabalho ficou na pasta.
  s.servico->Parar();
  // Jobs, pieces and results must all be gone. Each folder's listing must be empty.
  for (const char* sub : {"trabalhos", "pecas", "resultados"})
    EXPECT_EQ(verbeta::teste::ListarPasta(pasta / "servico" / sub), "") << sub;
}

// The first service is stopped with piece 2 stuck in the engine. The second must resume from piece
// 2, never resend piece 1, and keep the half-done upload's offset.
TEST(Executor, ReinicioContinuaDaPecaSemRespostaEGuardaOOffsetDoEnvio) {
  verbeta::teste::PastaTemporaria pasta;
  // Quatro minutos de falas e pausas, com um limite que dá umas quatro peças.
  teste::PadraoFalas padrao;
  const double duracao = 240;
  auto wav = pasta / "falas.wav", audio = pasta / "falas.ogg";
  verbeta::teste::RodarPrograma("ffmpeg", padrao.Argumentos(duracao, wav));
  // Encoding to mono 16 kHz Opus at 32 kbit/s produces the file whose real size drives the byte
  // limit below.
  verbeta::teste::RodarPrograma("ffmpeg", {"-v", "error", "-nostdin", "-y", "-i", wav.string(), "-ac", "1", "-ar",
                                           "16000", "-c:a", "libopus", "-b:a", "32k", audio.string()});
  const auto bytes = static_cast<double>(fs::file_size(audio));
  // bytes / duracao is this file's average bytes per second. (240 / 3.5 + 30) / 0.9 ≈ 109.5 s of
  // audio per piece, which gives roughly four pieces. With paralelo = 1, pieces go one at a time
  // in order, so piece 3 cannot be sent while piece 2 is stuck.
  const ConfigMotor config{.limiteBytes = static_cast<std::int64_t>((duracao / 3.5 + 30) * bytes / duracao / 0.9),
                           .paralelo = 1};

  // Primeiro serviço: a peça 2 fica presa no motor até o serviço parar.
  auto preso = std::make_shared<MotorFalso>([](const PedidoMotor& p, const Ctx& ctx) -> Resultado<ResultadoTranscricao> {
    // Piece 1 gets a single speech covering its duration at once. Every other piece waits for
    // cancellation, which stopping the service causes without marking the job with an error.
    if (p.nomeArquivo == "peca-001.ogg") return MotorFalso::UmaFala(0, p.duracaoS);
    ctx->EsperarCancelamento();
    return Falha(ctx->Verificar().error());
  });
  std::string id, envio;
  {
    // The inner scope ends this service before a second one opens the same folder, which
    // SoUmServicoPorPasta shows is refused while one is in use.
    ServicoComMotor s(pasta / "servico", preso, config);
    auto criado = s.cliente->Enviar(Contexto::Raiz(), {}, audio, {.DuracaoS = duracao}, "k");
    ASSERT_TRUE(criado) << criado.error().texto();
    id = *criado;
    // The lambda runs only on failure and reports the files the engine received plus the job's
    // JSON state.
    ASSERT_TRUE(preso->EsperarPedido("peca-002.ogg")) << [&] {
      std::string r;
      for (auto& a : preso->Arquivos()) r += a + " ";
      auto st = ExecutarHttp(Contexto::Raiz(), {.metodo = "GET", .url = s.servico->Endereco() + "/v1/transcricoes/" + id, .limiteCorpo = 1 << 20});
      return r + (st ? st->corpo : "");
    }();

    // Um envio retomável aceito pela metade.
    auto r = ExecutarHttp(Contexto::Raiz(), {.metodo = "POST", .url = s.servico->Endereco() + "/v1/uploads",
                                             .corpo = R"({"bytes":10,"opcoes":{}})", .limiteCorpo = 4096});
    ASSERT_TRUE(r && r->status == 201);
    // Takes the 32 characters after "id":" in the creation response as the upload id.
    envio = r->corpo.substr(r->corpo.find("\"id\":\"") + 6, 32);
    // Sends 4 of the 10 declared bytes from offset 0, leaving the upload at offset 4 when the
    // service ends.
    r = ExecutarHttp(Contexto::Raiz(), {.metodo = "PATCH", .url = s.servico->Endereco() + "/v1/uploads/" + envio,
                                        .cabecalhos = {{"Content-Type", "application/offset+octet-stream"},
                                                       {"Upload-Offset", "0"}},
                                        .corpo = "1234"});
    ASSERT_TRUE(r && r->status == 204);
  }
  // Piece 3 was never sent, because the only parallel slot stayed taken by piece 2.
  EXPECT_EQ(preso->Arquivos(), (std::vector<std::string>{"peca-001.ogg", "peca-002.ogg"}));

  // Segundo serviço na mesma pasta: o trabalho termina sem a peça 1, e o envio continua do offset 4.
  auto livre = std::make_shared<MotorFalso>();
  ServicoComMotor s(pasta / "servico", livre, config);
  // Waits for the job to reach a final state in the restarted service.
  auto t = s.cliente->Acompanhar(Contexto::Raiz(), {}, id);
  ASSERT_TRUE(t) << t.error().texto();
  auto arquivos = livre->Arquivos();
  ASSERT_GE(arquivos.size(), 2u);
  // The restart resumes at the first piece without a saved answer, which is piece 2. Piece 1's
  // saved answer means it is never resent.
  EXPECT_EQ(arquivos.front(), "peca-002.ogg");
  EXPECT_EQ(std::count(arquivos.begin(), arquivos.end(), "peca-001.ogg"), 0);
  // Uma fala por peça, cada uma começando onde a sua peça começa, em ordem e até o fim da gravação.
  const auto& falas = *t->Resultado->Segmentos;
  // Each request to this engine yields one speech. The extra speech is piece 1's answer kept from
  // the first service.
  ASSERT_EQ(falas.size(), arquivos.size() + 1);
  EXPECT_EQ(falas.front().Inicio, 0);
  for (std::size_t i = 1; i < falas.size(); ++i) {
    EXPECT_NEAR(falas[i].Inicio, falas[i - 1].Fim, 0.05) << i;
    // After joining, speeches are contiguous within 0.05 s and renumbered s1, s2, … across all
    // pieces.
    EXPECT_EQ(falas[i].ID, "s" + std::to_string(i + 1));
  }
  EXPECT_NEAR(falas.back().Fim, duracao, 0.1);

  Cliente c(s.servico->Endereco(), "");
  // HEAD reports offset 4 kept from the first service. PATCH at 4 with six bytes reaches the
  // declared 10, after which concluding the upload must answer 200.
  EXPECT_EQ(c.offset(Contexto::Raiz(), "HEAD", "/v1/uploads/" + envio, 0, {}), 4);
  EXPECT_EQ(c.offset(Contexto::Raiz(), "PATCH", "/v1/uploads/" + envio, 4, "567890"), 10);
  auto concluido = ExecutarHttp(Contexto::Raiz(), {.metodo = "POST", .url = s.servico->Endereco() + "/v1/uploads/" +
                                                                            envio + "/concluir", .corpo = ""});
  ASSERT_TRUE(concluido);
  EXPECT_EQ(concluido->status, 200);
}

TEST(Executor, OpcoesDoMotorNaLinhaDeComandoEMotorDesconhecidoNaPartida) {
  // Defaults with no arguments: engine "roteiro", no byte or duration limit, 30 s overlap, two
  // parallel pieces and a 900 s deadline.
  auto padrao = LerLinhaComando({}, nullptr);
  ASSERT_TRUE(padrao);
  EXPECT_EQ(padrao->motor.tipo, "roteiro");
  EXPECT_EQ(padrao->motor.modelo, "");
  EXPECT_EQ(padrao->motor.limiteBytes, 0);
  EXPECT_EQ(padrao->motor.limiteS, 0);
  EXPECT_EQ(padrao->motor.sobreposicaoS, 30);
  EXPECT_EQ(padrao->motor.paralelo, 2);
  EXPECT_EQ(padrao->motor.prazoS, 900);
  EXPECT_EQ(padrao->motor.chave, "");

  auto c = LerLinhaComando({"--motor", "openai", "--motor-url", "http://127.0.0.1:9/v1", "--motor-modelo", "large-v3",
                            "--motor-limite-mb", "1", "--motor-paralelo", "4", "--motor-prazo-s", "30",
                            "--motor-limite-s", "600", "--motor-sobreposicao-s", "0"},
                           nullptr, "chave-secreta");
  ASSERT_TRUE(c) << c.error().texto();
  EXPECT_EQ(c->motor.tipo, "openai");
  EXPECT_EQ(c->motor.url, "http://127.0.0.1:9/v1");
  EXPECT_EQ(c->motor.modelo, "large-v3");
  // "--motor-limite-mb 1" is decimal, 1,000,000 bytes.
  EXPECT_EQ(c->motor.limiteBytes, 1'000'000);
  EXPECT_EQ(c->motor.paralelo, 4);
  EXPECT_EQ(c->motor.prazoS, 30);
  EXPECT_EQ(c->motor.limiteS, 600);
  EXPECT_EQ(c->motor.sobreposicaoS, 0);
  EXPECT_EQ(c->motor.chave, "chave-secreta");

  for (const auto& errado : std::vector<std::vector<std::string>>{{"--motor-limite-mb", "0"},
                                                                   {"--motor-limite-mb", "1.5"},
                                                                   {"--motor-paralelo", "0"},
                                                                   {"--motor-paralelo", "65"},
                                                                   {"--motor-prazo-s", "0"},
                                                                   {"--motor-limite-s", "5"},
                                                                   {"--motor-sobreposicao-s", "-1"},
                                                                   {"--motor-modelo", ""},
                                                                   {"--motor-chave", "x"}}) {
    // Each pair must be refused: zero or fractional MB, parallelism 0 or 65, a zero deadline, a 5
    // s piece limit, a negative overlap, an empty model and a key given as an option.
    EXPECT_FALSE(LerLinhaComando(errado, nullptr)) << errado[0] << " " << errado[1];
  }

  verbeta::teste::PastaTemporaria pasta;
  // An unknown engine type makes startup fail with a non-empty message.
  auto s = ServicoReferencia::Iniciar({.pasta = pasta / "s", .motor = {.tipo = "nenhum"}});
  ASSERT_FALSE(s);
  EXPECT_FALSE(s.error().texto().empty());
}

TEST(Executor, SoUmServicoPorPasta) {
  verbeta::teste::PastaTemporaria pasta;
  auto primeiro = ServicoReferencia::Iniciar({.pasta = pasta / "s"});
  ASSERT_TRUE(primeiro) << primeiro.error().texto();
  const auto antes = verbeta::teste::ListarPasta(pasta / "s");
  auto segundo = ServicoReferencia::Iniciar({.pasta = pasta / "s"});
  ASSERT_FALSE(segundo);
  EXPECT_EQ(segundo.error().texto(), "Outro serviço de transcrição já usa a pasta " + (pasta / "s").string() +
                                         "; pare-o antes de iniciar outro nela.");
  // The refused start leaves the folder exactly as the first service left it.
  EXPECT_EQ(verbeta::teste::ListarPasta(pasta / "s"), antes);
  (*primeiro)->Parar();
  // Once the first service is stopped, the folder can be used again.
  EXPECT_TRUE(ServicoReferencia::Iniciar({.pasta = pasta / "s"}));
}

}  // namespace
}  // namespace verbeta::referencia
