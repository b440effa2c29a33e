// O motor de envio e consulta contra o substituto local: o caminho inteiro, e nada fica no fornecedor depois.
#include "servico-referencia/motor_assemblyai.h"

#include <gtest/gtest.h>

#include <thread>

#include "testes/suporte/motor_substituto.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::referencia {
namespace {

using namespace std::chrono_literals;
using teste::MotorSubstituto;

// A 300,004-byte file ("OggS" plus 300,000 bytes) presented as a 6.5 s piece; the size in Pedido
// matches the file.
struct Audio {
  teste::PastaTemporaria pasta;
  std::filesystem::path caminho = pasta / "audio.ogg";
  Audio() { teste::EscreverArquivo(caminho, "OggS" + std::string(300'000, 'y')); }
  PedidoMotor Pedido(Opcoes o) const { return {caminho, "audio.ogg", "audio/ogg", 6.5, 300'004, std::move(o)}; }
};

std::unique_ptr<Motor> Criar(const MotorSubstituto& m) {
  // This engine appends paths from /v2 on, so the substitute's URL loses its last three
  // characters. prazoS 60 gives each piece 60 + 13 = 73 s.
  ConfigMotor c{.tipo = "assemblyai", .url = m.Url().substr(0, m.Url().size() - 3), .chave = "aai-123", .prazoS = 60};
  // With a 10 ms base, each poll waits 30 ms and each cleanup round 50 ms.
  c.esperaBase = 10ms;
  auto motor = CriarMotor(c);
  EXPECT_TRUE(motor) << motor.error().texto();
  return std::move(*motor);
}

std::vector<std::string> Rota(const MotorSubstituto& m) {
  std::vector<std::string> r;
  // Transcript ids are replaced by ID, so the expected sequence doesn't depend on the id the
  // substitute hands out.
  for (const auto& p : m.Pedidos()) r.push_back(p.metodo + " " + (p.caminho.starts_with("/v2/transcript/") ? "/v2/transcript/ID" : p.caminho));
  return r;
}

TEST(MotorAssemblyAI, EnviaCriaConsultaEApagaATranscricao) {
  Audio audio;
  MotorSubstituto substituto({.chave = "aai-123", .consultas = 2});
  auto motor = Criar(substituto);
  auto r = motor->Transcrever(
      audio.Pedido({.SepararFalantes = true, .NumeroFalantes = 3, .Vocabulario = {"Verbeta", "um termo de sete palavras ao todo aqui"}}),
      Contexto::Raiz());
  ASSERT_TRUE(r) << r.error().texto();
  EXPECT_EQ(r->Falantes->size(), 2u);
  ASSERT_EQ(r->Segmentos->size(), 3u);
  EXPECT_EQ(r->Segmentos->at(1).FalanteID, "F2");
  EXPECT_EQ(r->Segmentos->at(0).Palavras.at(0), (Palavra{"Bom", 0.08, 0.4, 0.99}));

  // A single DELETE at the end means the immediate delete succeeded and nothing was queued for
  // cleanup.
  EXPECT_EQ(Rota(substituto), (std::vector<std::string>{"POST /v2/upload", "POST /v2/transcript", "GET /v2/transcript/ID",
                                                        "GET /v2/transcript/ID", "GET /v2/transcript/ID",
                                                        "DELETE /v2/transcript/ID"}));
  const auto pedidos = substituto.Pedidos();
  for (const auto& p : pedidos) EXPECT_TRUE(p.problemas.empty()) << p.caminho << ": " << p.problemas.front();
  const auto& criar = pedidos.at(1).campos;
  EXPECT_EQ(criar.find("speakers_expected")->second, "3");
  EXPECT_EQ(criar.count("keyterms_prompt"), 1u);  // o termo de sete palavras passa do limite de seis
  // Two speech_models entries, one per name in the default model list.
  EXPECT_EQ(criar.count("speech_models"), 2u);
  // Every transcript the substitute created must end up marked deleted.
  for (const auto& [id, apagada] : substituto.Transcricoes()) EXPECT_TRUE(apagada) << id;
}

TEST(MotorAssemblyAI, CanceladaEmAndamentoEApagadaAssimQueTermina) {
  Audio audio;
  MotorSubstituto substituto({.chave = "aai-123", .consultas = 4});
  auto motor = Criar(substituto);
  auto ctx = Contexto::Filho(Contexto::Raiz());
  // Polls every 5 ms, at most 500 times (2.5 s), until the upload, the creation and a first poll
  // are recorded.
  std::jthread cancelar([&] {
    // Cancela depois da primeira consulta em andamento, como o DELETE de um trabalho no serviço.
    for (int i = 0; i < 500 && Rota(substituto).size() < 3; ++i) std::this_thread::sleep_for(5ms);
    ctx->Cancelar();
  });
  auto r = motor->Transcrever(audio.Pedido({}), ctx);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().cancelado());
  // O fornecedor recusou apagar em andamento; a limpeza consulta até ela terminar e então a apaga.
  bool apagada = false;
  // Up to 400 × 10 ms = 4 s for the cleanup thread, with 50 ms rounds here, to see the transcript
  // finish and delete it.
  for (int i = 0; i < 400 && !apagada; ++i) {
    std::this_thread::sleep_for(10ms);
    auto t = substituto.Transcricoes();
    apagada = t.size() == 1 && t.begin()->second;
  }
  EXPECT_TRUE(apagada);
  int recusas = 0;
  // Only the immediate delete is refused. Cleanup checks the status first and sends its DELETE
  // only once the transcript has finished.
  for (const auto& p : substituto.Pedidos()) recusas += p.metodo == "DELETE" && p.status == 400;
  EXPECT_EQ(recusas, 1);
}

TEST(MotorAssemblyAI, CorpoDaCriacao) {
  // Pins the exact member order, and shows speakers_expected is left out when speaker_labels is
  // false.
  EXPECT_EQ(PedidoTranscricaoAssemblyAI("https://cdn/u/1", "universal-3-pro,universal-2", {.Vocabulario = {"Dr. Sérgio"}}),
            R"({"audio_url":"https://cdn/u/1","language_code":"pt","speech_models":["universal-3-pro","universal-2"],)"
            R"("punctuate":true,"format_text":true,"speaker_labels":false,"keyterms_prompt":["Dr. Sérgio"]})");
  // Sem separar falantes, o número esperado não vai: o fornecedor o recusaria sem speaker_labels.
  EXPECT_EQ(PedidoTranscricaoAssemblyAI("u", "m", {.NumeroFalantes = 2}).find("speakers_expected"), std::string::npos);
}

}  // namespace
}  // namespace verbeta::referencia
