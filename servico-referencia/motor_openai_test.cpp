// O motor compatível com a API da OpenAI contra o substituto local: formulário, formas de resposta e falhas.
#include "servico-referencia/motor_openai.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <httplib.h>

#include <thread>

#include "nucleo/base/sha256.h"
#include "servico-referencia/pedido_motor.h"
#include "servico-referencia/resposta_openai.h"
#include "testes/suporte/motor_substituto.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::referencia {
namespace {

using namespace std::chrono_literals;
using teste::FormaResposta;
using teste::MotorSubstituto;

// Um áudio de mentira (o substituto não decodifica) maior que um bloco de leitura.
struct Audio {
  // pasta is declared before caminho on purpose: members are built in declaration order, and the
  // initializer of caminho reads pasta.
  teste::PastaTemporaria pasta;
  std::filesystem::path caminho = pasta / "audio.ogg";
  Audio() {
    std::string bytes(700'000, '\0');
    // Each byte is i*31 mod 251, so the data varies (at i = 10 the byte is 59) and the SHA-256
    // check catches a block that is lost, repeated or out of order.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 % 251);
    teste::EscreverArquivo(caminho, bytes);
  }
  PedidoMotor Pedido(std::vector<std::string> vocabulario = {}) const {
    // The arguments follow PedidoMotor's member order: the audio path, the file name, the MIME
    // type, a duration of 6.5 s, a size of 700,000 bytes and the options, with speaker separation
    // on.
    return {caminho, "audio.ogg", "audio/ogg", 6.5, 700'000,
            Opcoes{.SepararFalantes = true, .Vocabulario = std::move(vocabulario)}};
  }
};

// The default key matches the substitute's default key. An empty model lets
// ConferirConfigHospedado fill in the default model.
std::unique_ptr<Motor> Criar(const MotorSubstituto& m, std::string chave = "segredo-123", int prazoS = 60,
                             std::string modelo = "") {
  // The URL gets a trailing "/" so every test also covers ConferirConfigHospedado stripping it
  // before paths are appended.
  ConfigMotor c{.tipo = "openai", .url = m.Url() + "/", .modelo = std::move(modelo), .chave = std::move(chave),
                .prazoS = prazoS};
  // A 20 ms base keeps the retries fast, and FalhasDoMotorRepetidasOuFinais measures the waits in
  // multiples of it.
  c.esperaBase = 20ms;
  auto motor = CriarMotor(c);
  EXPECT_TRUE(motor) << motor.error().texto();
  return std::move(*motor);
}

TEST(MotorOpenAI, CadaFormaDocumentadaViraFalasComPalavrasTemposEConfiancas) {
  struct Caso {
    FormaResposta forma;
    std::size_t falantes, falas;
    const char* primeiraPalavra;
    std::optional<double> confianca;
  };
  // Each case gives the expected speaker count, segment count and first word. Only the per-segment
  // shape carries a confidence (0.91). The speaker shape gives two speakers and three segments
  // without checking words. The empty shape still yields one speaker.
  const Caso casos[] = {
      {FormaResposta::PalavrasNoTopo, 1, 2, "Bom", std::nullopt},
      {FormaResposta::PalavrasPorSegmento, 1, 2, "Bom", 0.91},
      {FormaResposta::Falantes, 2, 3, nullptr, std::nullopt},
      {FormaResposta::Vazia, 1, 0, nullptr, std::nullopt},
  };
  Audio audio;
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.forma));
    // A fresh substitute per case makes Pedidos() hold only this case's request.
    MotorSubstituto substituto({.chave = "segredo-123", .forma = c.forma});
    // The vocabulary {"Verbeta", "perícia"} must reach the form as the prompt "Verbeta, perícia",
    // which is checked below.
    auto r = Criar(substituto)->Transcrever(audio.Pedido({"Verbeta", "perícia"}), Contexto::Raiz());
    ASSERT_TRUE(r) << r.error().texto();
    EXPECT_EQ(r->Falantes->size(), c.falantes);
    ASSERT_EQ(r->Segmentos->size(), c.falas);
    if (c.primeiraPalavra) {
      const auto& p = r->Segmentos->front().Palavras.at(0);
      EXPECT_EQ(p.T, c.primeiraPalavra);
      EXPECT_EQ(p.Inicio, 0);
      EXPECT_EQ(p.Fim, 0.4);
      EXPECT_EQ(p.Confianca, c.confianca);
      EXPECT_EQ(r->Segmentos->back().Palavras.back().T, "aberta.");
    }

    auto pedidos = substituto.Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    const auto& p = pedidos[0];
    EXPECT_TRUE(p.problemas.empty()) << p.problemas.front();
    EXPECT_EQ(p.nomeArquivo, "audio.ogg");
    // The hash of the bytes the substitute received equals the hash of the file on disk. This
    // proves the block-by-block upload sent the whole file in order.
    EXPECT_EQ(p.sha256Arquivo, *shaArquivo(Contexto::Raiz(), audio.caminho));
    EXPECT_EQ(p.campos.find("prompt")->second, "Verbeta, perícia");
  }
}

TEST(MotorOpenAI, SemVocabularioNaoHaPromptESemChaveNaoHaAuthorization) {
  Audio audio;
  MotorSubstituto substituto;
  // An empty key must still let the request through, with no problem reported by the substitute.
  auto r = Criar(substituto, "")->Transcrever(audio.Pedido(), Contexto::Raiz());
  ASSERT_TRUE(r) << r.error().texto();
  auto p = substituto.Pedidos().at(0);
  EXPECT_TRUE(p.problemas.empty());
  EXPECT_FALSE(p.campos.contains("prompt"));
}

TEST(MotorOpenAI, FalhasDoMotorRepetidasOuFinais) {
  struct Caso {
    std::vector<std::string> acoes;
    std::size_t pedidos;
    const char* erro;                   // nullptr: termina com o resultado
    std::vector<int> esperasMinimas{};  // entre pedidos seguidos, em múltiplos da espera base
  };
  // "429:5" is answered once with Retry-After 5, so the wait is 5 × 20 ms. The mixed 503,
  // truncated, 502 run and the four 500s recover on the next request. Five repeats exhaust the 5
  // attempts. The quota case is a 429 that is never repeated.
  const Caso casos[] = {
      {{"401"}, 1, "O motor de transcrição recusou a chave de acesso (VBT_MOTOR_CHAVE)."},
      {{"403"}, 1, "O motor de transcrição recusou a chave de acesso (VBT_MOTOR_CHAVE)."},
      {{"400"}, 1, "O motor de transcrição recusou o pedido (status 400): Falha programada; confira o modelo e as opções do motor."},
      {{"413"}, 1, "O motor de transcrição recusou o áudio enviado (status 413): Falha programada."},
      {{"415"}, 1, "O motor de transcrição recusou o áudio enviado (status 415): Falha programada."},
      {{"404"}, 1, "O motor de transcrição respondeu com o status 404: Falha programada; confira o endereço e o modelo do motor."},
      {{"detalhe"}, 1,
       "O motor de transcrição respondeu com o status 404: Model 'Systran/faster-whisper-medium' is not installed "
       "locally. You can download the model using `POST /v1/models`; confira o endereço e o modelo do motor."},
      {{"cota"}, 1,
       "O motor de transcrição recusou o pedido porque a conta está sem crédito (insufficient_quota): You exceeded "
       "your current quota, please check your plan and billing details."},
      {{"erro200"}, 1, "O motor de transcrição respondeu com um erro: CUDA out of memory. Tried to allocate 20.00 MiB."},
      {{"nao_json"}, 1, "O motor de transcrição devolveu uma resposta que não pôde ser lida."},
      {{"429:5"}, 2, nullptr, {5}},
      {{"503", "cortado", "502"}, 4, nullptr, {1, 2, 4}},
      {{"500", "500", "500", "500"}, 5, nullptr, {1, 2, 4, 8}},
      {{"500", "500", "500", "500", "500"}, 5, "O motor de transcrição falhou ao transcrever (status 500): Falha programada.",
       {1, 2, 4, 8}},
      {{"429", "429", "429", "429", "429"}, 5,
       "O motor de transcrição recusou pedidos demais seguidos (status 429): Falha programada."},
      {{"cortado", "cortado", "cortado", "cortado", "cortado"}, 5,
       "O motor de transcrição interrompeu a resposta antes do fim."},
  };
  Audio audio;
  for (const auto& c : casos) {
    // The trace label reads like "500 x4", enough to tell the cases apart.
    SCOPED_TRACE(c.acoes.front() + " x" + std::to_string(c.acoes.size()));
    MotorSubstituto substituto({.chave = "segredo-123"});
    ASSERT_TRUE(substituto.Programar(c.acoes));
    auto r = Criar(substituto)->Transcrever(audio.Pedido(), Contexto::Raiz());
    if (c.erro) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().texto(), c.erro);
    } else {
      ASSERT_TRUE(r) << r.error().texto();
      EXPECT_EQ(r->Segmentos->size(), 2u);
    }
    auto pedidos = substituto.Pedidos();
    ASSERT_EQ(pedidos.size(), c.pedidos);
    for (std::size_t i = 0; i < c.esperasMinimas.size(); ++i)
      EXPECT_GE(pedidos[i + 1].chegada - pedidos[i].chegada, 20ms * c.esperasMinimas[i]) << "espera " << i;
    // The form must be valid on every attempt, not only on the first one.
    for (const auto& p : pedidos) EXPECT_TRUE(p.problemas.empty());
  }
}

TEST(MotorOpenAI, ChaveErradaNuncaApareceNaMensagem) {
  Audio audio;
  MotorSubstituto substituto({.chave = "a-certa"});
  // The wrong key must not show up in the error text. The single request proves that 401 ends the
  // job without a retry.
  auto r = Criar(substituto, "sk-errada-987")->Transcrever(audio.Pedido(), Contexto::Raiz());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "O motor de transcrição recusou a chave de acesso (VBT_MOTOR_CHAVE).");
  EXPECT_EQ(substituto.Pedidos().size(), 1u);
}

TEST(MotorOpenAI, MotorForaDoArRepeteCincoVezesEDesiste) {
  Audio audio;
  // Uma porta presa por este teste e sem listen: toda conexão é recusada, e nenhum outro teste a pega.
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t tamanho = sizeof endereco;
  // Binding to port 0 lets the kernel pick a free port, and getsockname reads it back.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(endereco.sin_port)) + "/v1";

  ConfigMotor c{.tipo = "openai", .url = url, .chave = "segredo-123", .prazoS = 60};
  // With a 1 ms base the four waits between the five attempts add up to about 15 ms.
  c.esperaBase = 1ms;
  auto r = (*CriarMotor(c))->Transcrever(audio.Pedido(), Contexto::Raiz());
  ::close(fd);
  ASSERT_FALSE(r);
  // The URL has no trailing slash, so the stripped config.url in the message equals it exactly.
  EXPECT_EQ(r.error().texto(), "Não foi possível falar com o motor de transcrição em " + url + ".");
}

TEST(MotorOpenAI, PrazoDaPecaECancelamentoInterrompemPedidoEEspera) {
  Audio audio;
  MotorSubstituto substituto({.chave = "segredo-123"});
  // The programmed reply is slower than the 1 s deadline used next, so the piece deadline must cut
  // the request.
  ASSERT_TRUE(substituto.Programar({"lento=20000"}));
  // O prazo cresce com a duração da peça: sem duração, fica o da configuração.
  auto semDuracao = audio.Pedido();
  // A zero duration adds nothing, so the deadline stays at the configured 1 s, which the message
  // then reports.
  semDuracao.duracaoS = 0;
  // In this example 3600 s of audio adds 7200 s to the 900 s taken from the configuration.
  EXPECT_EQ(PrazoDaPeca(900, 3600), 900 + 7200);
  auto r = Criar(substituto, "segredo-123", 1)->Transcrever(semDuracao, Contexto::Raiz());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "O motor de transcrição não terminou a transcrição em 1 s.");

  // Cancelado durante a espera entre tentativas (a base aqui é de 20 s): volta o erro do contexto.
  ASSERT_TRUE(substituto.Programar({"500"}));
  // The config is built by hand because Criar always sets a 20 ms base.
  ConfigMotor c{.tipo = "openai", .url = substituto.Url(), .chave = "segredo-123"};
  c.esperaBase = 20s;
  auto ctx = Contexto::Filho(Contexto::Raiz());
  // The jthread joins on scope exit, so the lambda never outlives ctx.
  std::jthread cancelar([ctx] {
    std::this_thread::sleep_for(300ms);
    ctx->Cancelar();
  });
  r = (*CriarMotor(c))->Transcrever(audio.Pedido(), ctx);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo(), TipoErro::Cancelado);
}

TEST(MotorOpenAI, ConfiguracaoInvalidaEArquivoAusente) {
  struct Caso {
    ConfigMotor config;
    const char* erro;
  };
  const Caso casos[] = {
      {{.tipo = "openai", .url = "ftp://x/v1"},
       "O endereço do motor de transcrição (--motor-url) não é uma URL http ou https válida."},
      {{.tipo = "openai", .url = "http://127.0.0.1:1/v1", .chave = "k\r\nX-Outro: 1"},
       "A chave de acesso do motor de transcrição (VBT_MOTOR_CHAVE) tem caracteres inválidos."},
      {{.tipo = "whisper"}, "Motor de transcrição desconhecido: whisper (use roteiro, openai, deepgram ou assemblyai)."},
  };
  for (const auto& c : casos) {
    auto m = CriarMotor(c.config);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().texto(), c.erro);
  }

  MotorSubstituto substituto;
  Audio audio;
  auto pedido = audio.Pedido();
  // A missing file fails locally before any connection is made, so nothing reaches the substitute
  // and nothing is retried.
  pedido.audio = audio.pasta / "sumiu.ogg";
  auto r = Criar(substituto, "")->Transcrever(pedido, Contexto::Raiz());
  ASSERT_FALSE(r);
  EXPECT_TRUE(substituto.Pedidos().empty());
}

// O pedido segue o modelo: os que separam falantes pedem diarized_json em peças de até 1.390 s; os que não
// dão tempos terminam o trabalho com uma frase que nomeia o modelo, sem repetir.
TEST(MotorOpenAI, PedidoConformeOModelo) {
  Audio audio;
  {
    MotorSubstituto substituto({.chave = "segredo-123", .modelo = "gpt-4o-transcribe-diarize"});
    auto motor = Criar(substituto, "segredo-123", 60, "gpt-4o-transcribe-diarize");
    // Diarize models cap each piece at kMaiorPecaDiarizeS.
    EXPECT_EQ(motor->Limites().segundos, 1390);
    for (bool separar : {true, false}) {
      auto pedido = audio.Pedido({"Verbeta"});
      pedido.opcoes.SepararFalantes = separar;
      EXPECT_EQ(motor->SeparaFalantes(pedido.opcoes), separar);
      auto r = motor->Transcrever(pedido, Contexto::Raiz());
      ASSERT_TRUE(r) << r.error().texto();
      // When separation is off, the same diarized reply collapses into a single speaker.
      EXPECT_EQ(r->Falantes->size(), separar ? 2u : 1u);
      ASSERT_EQ(r->Segmentos->size(), 3u);
      EXPECT_EQ(r->Segmentos->at(1).Texto, "Bom dia, doutor.");
    }
    // Both requests asked for diarized_json and sent no prompt, even though a vocabulary was
    // given.
    for (const auto& p : substituto.Pedidos()) {
      EXPECT_TRUE(p.problemas.empty()) << p.problemas.front();
      EXPECT_EQ(p.campos.find("response_format")->second, "diarized_json");
      EXPECT_FALSE(p.campos.contains("prompt"));
    }
  }
  {
    MotorSubstituto substituto({.chave = "segredo-123", .modelo = "gpt-4o-transcribe"});
    auto r = Criar(substituto, "segredo-123", 60, "gpt-4o-transcribe")->Transcrever(audio.Pedido(), Contexto::Raiz());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), ModeloSemTempos("gpt-4o-transcribe"));
    // A model that returns no times ends the job after one request, with the sentence from
    // ModeloSemTempos.
    EXPECT_EQ(substituto.Pedidos().size(), 1u);
  }
  MotorSubstituto whisper;
  auto motor = Criar(whisper, "");
  // A zero limit means no cap on piece length for the default model.
  EXPECT_EQ(motor->Limites().segundos, 0);
  EXPECT_TRUE(motor->SeparaFalantes({.SepararFalantes = true}));
  EXPECT_FALSE(motor->SeparaFalantes({.SepararFalantes = false}));
}

// O substituto só prova o formulário do motor se ele mesmo recusa um formulário fora da API.
TEST(MotorOpenAI, SubstitutoRecusaFormularioForaDaApi) {
  const httplib::MultipartFormDataItems certo{
      {"file", "abc", "audio.ogg", "audio/ogg"},     {"model", "whisper-1", "", ""},
      {"language", "pt", "", ""},                    {"response_format", "verbose_json", "", ""},
      {"timestamp_granularities[]", "word", "", ""}, {"timestamp_granularities[]", "segment", "", ""},
      {"temperature", "0", "", ""},
  };
  struct Caso {
    std::size_t troca;  // o item de `certo` trocado (ou, além do fim, acrescentado)
    httplib::MultipartFormData por;
    const char* problema;
  };
  const Caso casos[] = {
      {0, {"file", "abc", "audio.ogg", "audio/mp4"}, "o tipo audio/mp4 não combina com o arquivo audio.ogg"},
      {2, {"language", "pt-BR", "", ""}, "language deve ser pt"},
      {5, {"timestamp_granularities[]", "word", "", ""}, "timestamp_granularities[] deve vir com word e com segment"},
      {6, {"temperature", "0.2", "", ""}, "temperature deve ser 0"},
      {7, {"prompt", std::string(801, 'x'), "", ""}, "prompt deve ser um só, não vazio e com até 800 caracteres"},
      {7, {"stream", "true", "", ""}, "campo desconhecido: stream"},
  };
  MotorSubstituto substituto;
  // The client gets the substitute URL with its "/v1" (3 characters) cut off, because each Post
  // below sends the full path.
  httplib::Client cliente(substituto.Url().substr(0, substituto.Url().size() - 3));
  // The untouched form is accepted first, so each later 400 comes from the single change in that
  // case.
  ASSERT_EQ(cliente.Post("/v1/audio/transcriptions", certo)->status, 200);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.problema);
    auto form = certo;
    // An index of 7 is past the 7 items, so the replacement is appended instead.
    if (c.troca < form.size()) form[c.troca] = c.por;
    else form.push_back(c.por);
    auto r = cliente.Post("/v1/audio/transcriptions", form);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400);
    // Exactly one problem must be reported, the one the changed item causes.
    EXPECT_EQ(substituto.Pedidos().back().problemas, std::vector<std::string>{c.problema});
  }
}

TEST(MotorOpenAI, PromptDoVocabulario) {
  std::vector<std::string> muitos(100, "abcdefghi");
  std::string esperado;
  // 72 words of 9 characters joined by ", " take 790 characters. A 73rd word would reach 801, over
  // the 800 limit.
  for (int i = 0; i < 72; ++i) esperado += (i ? ", " : "") + std::string("abcdefghi");  // 72*11-2 = 790
  std::vector<std::string> acentos(300, "ação");  // 4 caracteres, 5 bytes
  std::string esperadoAcentos;
  // The limit counts characters, not bytes. 133 copies of "ação" take 796 characters, and a 134th
  // would make 802.
  for (int i = 0; i < 133; ++i) esperadoAcentos += (i ? ", " : "") + std::string("ação");  // 133*6-2 = 796

  EXPECT_EQ(PromptDoVocabulario({}), "");
  // Empty entries are skipped without leaving an extra ", ".
  EXPECT_EQ(PromptDoVocabulario({"Verbeta", "", "perícia técnica"}), "Verbeta, perícia técnica");
  EXPECT_EQ(PromptDoVocabulario({"linha\nquebrada"}), "linhaquebrada");
  EXPECT_EQ(PromptDoVocabulario(muitos), esperado);
  EXPECT_EQ(PromptDoVocabulario(acentos), esperadoAcentos);
  // A single word longer than the limit is cut at 800 characters, because it has no word boundary
  // to cut at.
  EXPECT_EQ(PromptDoVocabulario({std::string(900, 'x')}), std::string(800, 'x'));
  // Adding ", y" would make 802 characters, so the last word is dropped whole rather than cut.
  EXPECT_EQ(PromptDoVocabulario({std::string(799, 'x'), "y"}), std::string(799, 'x'));
}

TEST(MotorOpenAI, RetryAfterEmSegundosOuData) {
  EXPECT_EQ(LerRetryAfter("7", 0), 7s);
  EXPECT_EQ(LerRetryAfter("0", 0), 0s);
  // The second argument is the current time, and it is 30 s before the date given here.
  EXPECT_EQ(LerRetryAfter("Wed, 21 Oct 2015 07:28:30 GMT", 1445412480), 30s);
  // A date at or before now clamps to zero instead of going negative.
  EXPECT_EQ(LerRetryAfter("Wed, 21 Oct 2015 07:28:00 GMT", 1445412480), 0s);
  // A negative number of seconds is rejected rather than treated as a date.
  EXPECT_EQ(LerRetryAfter("-3", 0), std::nullopt);
  EXPECT_EQ(LerRetryAfter("logo", 0), std::nullopt);
}

}  // namespace
}  // namespace verbeta::referencia
