// Testes do envio num só pedido: tentativas com a mesma chave e fronteiras novas, progresso, tipo do áudio,
// limite de 200 MB, respostas do serviço, queda no meio do corpo e cancelamento.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "nucleo/api/apoio_test.h"
#include "nucleo/api/cliente.h"
#include "nucleo/api/servidor_roteiro_test.h"
#include "nucleo/documento/validacao.h"

namespace verbeta {
namespace {

using namespace std::chrono_literals;
using teste::Json;
using teste::Pausas;
using teste::Referencia;
using teste::ServidorRoteiro;

constexpr std::int64_t kMiB = 1024 * 1024;
const Opcoes kOpcoes{.SepararFalantes = false, .Vocabulario = {}, .DuracaoS = 61.5};

TEST(EnvioUnico, TentativasLevamAMesmaChaveFronteirasNovasEProgressoDoZero) {
  Referencia ref({.token = "tok"});
  ref.Falhas({"enviar:503:2"});
  // 3 MiB + 5 bytes is twelve full 256 KiB blocks plus a 5-byte tail, so the final read is
  // partial.
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 3 * kMiB + 5);
  Cliente c(ref.servico->Endereco(), "tok");
  Pausas pausas;
  // The pause function records the requested durations instead of sleeping, so the test runs fast
  // and can check them.
  c.pausar = pausas.Fn();
  std::vector<double> progresso;
  auto id = c.Enviar(Contexto::Raiz(), [&](double f) { progresso.push_back(f); }, arquivo, kOpcoes, "trabalho-1");
  ASSERT_TRUE(id) << id.error().texto();
  // After attempts 1 and 2 the pauses are tentativa × 300 ms, which gives 300 ms and 600 ms.
  EXPECT_EQ(pausas.feitas, (std::vector<std::chrono::milliseconds>{300ms, 600ms}));

  auto envios = ref.Pedidos("enviar");
  ASSERT_EQ(envios.size(), 3u);
  std::set<std::string> tipos;
  for (const auto& p : envios) {
    EXPECT_EQ(p.cabecalhos.at("Idempotency-Key"), "trabalho-1");
    EXPECT_EQ(p.cabecalhos.at("Authorization"), "Bearer tok");
    EXPECT_TRUE(p.cabecalhos.at("Content-Type").starts_with("multipart/form-data; boundary="));
    tipos.insert(p.cabecalhos.at("Content-Type"));
  }
  // Three distinct Content-Type values show that each attempt used a new boundary.
  EXPECT_EQ(tipos.size(), 3u);
  // As duas primeiras foram recusadas sem olhar as partes; a última as leu na ordem.
  EXPECT_EQ(envios.back().partes, (std::vector<std::string>{"opcoes", "audio;audio.ogg;audio/ogg"}));

  // Cada tentativa conta do zero até 1.
  ASSERT_FALSE(progresso.empty());
  int recomecos = 0;
  // A value lower than the one before marks an attempt restarting its count. Three attempts give
  // two drops.
  for (std::size_t i = 1; i < progresso.size(); ++i) recomecos += progresso[i] < progresso[i - 1];
  EXPECT_EQ(recomecos, 2);
  EXPECT_GT(progresso.front(), 0);
  EXPECT_EQ(progresso.back(), 1.0);
  // Exactly three values equal to 1.0 mean each attempt reported completion exactly once.
  EXPECT_EQ(std::count(progresso.begin(), progresso.end(), 1.0), 3);
  // The stored audio must match the file byte for byte, including the partial last block.
  EXPECT_EQ(ref.AudioDoTrabalho(*id), teste::LerArquivo(arquivo));
}

TEST(EnvioUnico, TipoDoAudioPelaTerminacaoDoNome) {
  Referencia ref;
  const std::pair<const char*, const char*> casos[] = {
      {"a.m4a", "audio/mp4"}, {"b.ogg", "audio/ogg"}, {"c.M4A", "audio/ogg"}, {"d.m4a.ogg", "audio/ogg"}};
  for (const auto& [nome, tipo] : casos) {
    auto arquivo = teste::ArquivoConhecido(ref.pasta / nome, 100);
    // The file name doubles as the key, so each case creates its own job.
    ASSERT_TRUE(Cliente(ref.servico->Endereco(), "").Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, nome));
    // Index 1 is the audio part, since the options field always comes first.
    EXPECT_EQ(ref.Pedidos("enviar").back().partes.at(1), std::string("audio;") + nome + ";" + tipo);
  }
}

TEST(EnvioUnico, LimiteDe200MB) {
  Referencia ref;
  ServidorRoteiro s;
  // A sparse file reaches the size without writing 200 MiB of data.
  auto grande = teste::ArquivoEsparso(ref.pasta / "grande.ogg", 200 * kMiB + 1);
  auto r = Cliente(s.Url(), "").Enviar(Contexto::Raiz(), {}, grande, kOpcoes, "k");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (ErroAPI{"arquivo_grande_demais", "O áudio preparado ultrapassa 200 MB.", 413}.ComoErro()));
  // The oversized file is rejected before any request reaches the server.
  EXPECT_TRUE(s.Pedidos().empty());

  auto limite = teste::ArquivoEsparso(ref.pasta / "limite.ogg", 200 * kMiB);
  auto id = Cliente(ref.servico->Endereco(), "").Enviar(Contexto::Raiz(), {}, limite, kOpcoes, "k");
  ASSERT_TRUE(id) << id.error().texto();
  // The full 200 MiB arrived, so a file at the limit is sent whole.
  EXPECT_EQ(std::filesystem::file_size(ref.pasta / "servico" / "trabalhos" / *id), 200u * kMiB);
}

TEST(EnvioUnico, RespostasDoServico) {
  teste::PastaTemporaria pasta;
  auto arquivo = teste::ArquivoConhecido(pasta / "audio.ogg", 2000);
  const std::string kErro = R"({"erro":{"codigo":"grande","mensagem":"Grande demais."}})";
  struct Caso {
    const char* nome;
    std::vector<teste::RespostaRoteiro> respostas;
    std::string erro;  // vazio: sucesso
    // -1 marks an error that is not a service error.
    int status;
    std::vector<std::chrono::milliseconds> pausas;
  };
  // A 413 is not retried because it is neither 429 nor 5xx. Two dropped connections are retried
  // with pauses of 300 ms and 600 ms.
  const std::vector<Caso> casos = {
      {"413 volta na hora", {Json(413, kErro)}, "Grande demais.", 413, {}},
      {"id vazio", {Json(201, R"({"id":""})")}, "O servidor não devolveu a identificação do trabalho.", -1, {}},
      {"sem resposta duas vezes", {teste::Derrubar(), teste::Derrubar(), Json(201, R"({"id":"t1"})")}, "", 0,
       {300ms, 600ms}},
      {"HTML", {Json(200, "<html></html>")}, "Resposta inválida do servidor.", 400, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ServidorRoteiro s;
    s.Responder(c.respostas);
    Cliente cliente(s.Url(), "");
    Pausas pausas;
    cliente.pausar = pausas.Fn();
    auto r = cliente.Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, "k");
    // The request count equals the number of scripted responses, proving no extra or missing
    // attempt.
    EXPECT_EQ(s.Pedidos().size(), c.respostas.size());
    EXPECT_EQ(pausas.feitas, c.pausas);
    if (c.erro.empty()) {
      ASSERT_TRUE(r) << r.error().texto();
      EXPECT_EQ(*r, "t1");
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), c.erro);
    auto api = ErroAPI::De(r.error());
    // A plain-message error yields no ErroAPI, so it compares as -1.
    EXPECT_EQ(api ? api->Status : -1, c.status);
  }

  // A missing file fails at the size check with a system error, and nothing is sent.
  ServidorRoteiro s;
  auto r = Cliente(s.Url(), "").Enviar(Contexto::Raiz(), {}, pasta / "sumiu.ogg", kOpcoes, "k");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo(), TipoErro::Sistema);
  EXPECT_TRUE(s.Pedidos().empty());
}

TEST(EnvioUnico, QuedaNoMeioDoCorpoERepeteECancelamentoNoMeioDoCorpoVoltaNaHora) {
  Referencia ref;
  ref.Falhas({"enviar:derrubar=100000"});
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 16 * kMiB);
  Cliente c(ref.servico->Endereco(), "");
  Pausas pausas;
  c.pausar = pausas.Fn();
  auto id = c.Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, "k1");
  ASSERT_TRUE(id) << id.error().texto();
  // The first upload is dropped mid-body and retried. The second one succeeds with the complete
  // file.
  EXPECT_EQ(ref.Pedidos("enviar").size(), 2u);
  EXPECT_EQ(ref.AudioDoTrabalho(*id), teste::LerArquivo(arquivo));

  // O serviço demora a ler: o corpo enche os buffers e o envio fica preso até o cancelamento.
  ref.Falhas({"enviar:lento=60000"});
  auto ctx = Contexto::Raiz();
  // Cancellation comes from another thread 200 ms in, while the writer and the request are
  // stalled.
  std::jthread cancelador([&] {
    std::this_thread::sleep_for(200ms);
    ctx->Cancelar();
  });
  auto inicio = Contexto::Relogio::now();
  auto r = c.Enviar(ctx, {}, arquivo, kOpcoes, "k2");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Erro::Cancelado());
  // The call must return well before the slow server would finish reading.
  EXPECT_LT(Contexto::Relogio::now() - inicio, 20s);
}

// Repeating a key yields the same job id, while a new key yields a different one.
TEST(EnvioUnico, ChaveRepetidaDevolveOMesmoTrabalho) {
  Referencia ref;
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 5000);
  Cliente c(ref.servico->Endereco(), "");
  auto a = c.Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, "mesma");
  auto b = c.Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, "mesma");
  auto outra = c.Enviar(Contexto::Raiz(), {}, arquivo, kOpcoes, "outra");
  ASSERT_TRUE(a && b && outra);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*a, *outra);
}

}  // namespace
}  // namespace verbeta
