// O motor de /listen contra o substituto local: parâmetros, áudio cru, falantes, palavras e falhas.
#include "servico-referencia/motor_deepgram.h"

#include <gtest/gtest.h>

#include "nucleo/base/sha256.h"
#include "testes/suporte/motor_substituto.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::referencia {
namespace {

using namespace std::chrono_literals;
using teste::MotorSubstituto;

// A 400,004-byte file ("OggS" plus 400,000 bytes) sent as a 6.5 s piece.
struct Audio {
  teste::PastaTemporaria pasta;
  std::filesystem::path caminho = pasta / "audio.ogg";
  Audio() { teste::EscreverArquivo(caminho, "OggS" + std::string(400'000, 'x')); }
  PedidoMotor Pedido(Opcoes o) const { return {caminho, "audio.ogg", "audio/ogg", 6.5, 400'004, std::move(o)}; }
};

// chave defaults to the key the substitute expects; the last failure case passes a different one.
std::unique_ptr<Motor> Criar(const MotorSubstituto& m, std::string chave = "dg-123") {
  ConfigMotor c{.tipo = "deepgram", .url = m.Url(), .chave = std::move(chave), .prazoS = 60};
  c.esperaBase = 10ms;
  auto motor = CriarMotor(c);
  EXPECT_TRUE(motor) << motor.error().texto();
  return std::move(*motor);
}

TEST(MotorDeepgram, FalantesPalavrasEConfiancasComOsParametrosDocumentados) {
  Audio audio;
  // Runs the same request with and without speaker separation, against a fresh substitute each
  // time.
  for (bool separar : {true, false}) {
    SCOPED_TRACE(separar);
    MotorSubstituto substituto({.chave = "dg-123", .modelo = "nova-3"});
    auto motor = Criar(substituto);
    EXPECT_EQ(motor->SeparaFalantes({.SepararFalantes = separar}), separar);
    auto r = motor->Transcrever(audio.Pedido({.SepararFalantes = separar, .Vocabulario = {"Verbeta", "perícia"}}),
                                Contexto::Raiz());
    ASSERT_TRUE(r) << r.error().texto();
    // Without separation every segment falls to F1, leaving a single speaker.
    EXPECT_EQ(r->Falantes->size(), separar ? 2u : 1u);
    ASSERT_EQ(r->Segmentos->size(), 3u);
    const auto& s = *r->Segmentos;
    EXPECT_EQ(s[1].Texto, "Bom dia, doutor.");
    EXPECT_EQ(s[1].FalanteID, separar ? "F2" : "F1");
    EXPECT_EQ(s[2].FalanteID, "F1");
    EXPECT_EQ(s[0].Palavras.at(3), (Palavra{"todos.", 1.1, 2.2, 0.95}));

    auto pedidos = substituto.Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    const auto& p = pedidos[0];
    EXPECT_TRUE(p.problemas.empty()) << p.problemas.front();
    // The body hash equals the file's SHA-256: the raw audio went out unchanged as the body.
    EXPECT_EQ(p.sha256Arquivo, *shaArquivo(Contexto::Raiz(), audio.caminho));
    EXPECT_EQ(p.campos.find("diarize")->second, separar ? "true" : "false");
    EXPECT_EQ(p.campos.find("mip_opt_out")->second, "true");
    auto [de, ate] = p.campos.equal_range("keyterm");
    std::vector<std::string> termos;
    for (; de != ate; ++de) termos.push_back(de->second);
    // Both terms fit the caps and the model is nova-3, so both arrive as keyterm in their given
    // order.
    EXPECT_EQ(termos, (std::vector<std::string>{"Verbeta", "perícia"}));
  }
}

TEST(MotorDeepgram, FalhasComOTextoDoMotor) {
  // Each case programs the substitute's answers and fixes the request count. A 400 is not retried,
  // two 503s lead to a third request that succeeds, and a "cortado" answer costs one retry.
  struct Caso {
    std::vector<std::string> acoes;
    std::size_t pedidos;
    const char* erro;
  } casos[] = {
      {{"400"}, 1, "O motor de transcrição recusou o pedido (status 400): Falha programada; confira o modelo e as opções do motor."},
      {{"503", "503"}, 3, nullptr},
      {{"cortado"}, 2, nullptr},
  };
  Audio audio;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.acoes.front());
    MotorSubstituto substituto({.chave = "dg-123", .modelo = "nova-3"});
    ASSERT_TRUE(substituto.Programar(c.acoes));
    auto r = Criar(substituto)->Transcrever(audio.Pedido({}), Contexto::Raiz());
    EXPECT_EQ(substituto.Pedidos().size(), c.pedidos);
    if (c.erro) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().texto(), c.erro);
    } else {
      ASSERT_TRUE(r) << r.error().texto();
    }
  }
  // A chave errada volta no corpo do motor, mas nunca na mensagem.
  MotorSubstituto substituto({.chave = "a-certa", .modelo = "nova-3"});
  // The substitute expects a-certa, so dg-errada is refused, and the message names only the
  // environment variable.
  auto r = Criar(substituto, "dg-errada")->Transcrever(audio.Pedido({}), Contexto::Raiz());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "O motor de transcrição recusou a chave de acesso (VBT_MOTOR_CHAVE).");
}

TEST(MotorDeepgram, VocabularioNosLimitesDoKeytermESoNoNova3) {
  // 150 identical terms stop at the 100-term cap.
  std::vector<std::string> muitos(150, "termo");
  EXPECT_EQ(TermosChave(muitos).size(), 100u);
  // Termos longos: o total de tokens para em 500.
  std::vector<std::string> longos(100, std::string(40, 'a'));  // 10 tokens cada
  // Each 40-byte term is 10 tokens, so 50 reach exactly 500 and the 51st would make 510.
  EXPECT_EQ(TermosChave(longos).size(), 50u);
  // The empty term is skipped, and the newline is stripped rather than treated as a separator.
  EXPECT_EQ(TermosChave({"", "linha\nquebrada"}), std::vector<std::string>{"linhaquebrada"});
  const Opcoes o{.Vocabulario = {"Dr. Sérgio"}};
  // The space and both bytes of é are percent-encoded.
  EXPECT_EQ(ConsultaDeepgram("nova-3", o),
            "model=nova-3&language=pt-BR&punctuate=true&smart_format=true&utterances=true&diarize=false"
            "&mip_opt_out=true&keyterm=Dr.%20S%C3%A9rgio");
  // A model not starting with nova-3 gets no keyterm at all.
  EXPECT_EQ(ConsultaDeepgram("nova-2", o).find("keyterm"), std::string::npos);
}

}  // namespace
}  // namespace verbeta::referencia
