// Testes do corpo multipart e do tubo que o leva ao pedido: forma exata, nomes citados e o fechamento dos dois lados.
#include "nucleo/api/multipart.h"

#include <gtest/gtest.h>

#include <thread>

#include "nucleo/api/tubo.h"

namespace verbeta {
namespace {

// The writer hands the body to the callback piece by piece, so the test joins the pieces and
// checks the exact bytes, up to the closing boundary that Fechar adds.
TEST(EscritorMultipart, CampoDepoisArquivoEFronteiraFinal) {
  std::string corpo;
  EscritorMultipart m("XYZ", [&](std::string_view b) -> Resultado<void> {
    corpo += b;
    return {};
  });
  EXPECT_EQ(m.TipoConteudo(), "multipart/form-data; boundary=XYZ");
  ASSERT_TRUE(m.Campo("opcoes", R"({"a":1})"));
  // In the expected body, the quote and backslash in the filename are escaped with a backslash and
  // the CR LF pair is dropped, which gives au\"d\\io.ogg.
  ASSERT_TRUE(m.Arquivo("audio", "au\"d\\io\r\n.ogg", "audio/ogg"));
  // Two writes after Arquivo land back to back as the file content "DADOS", with nothing between
  // them.
  ASSERT_TRUE(m.Escrever("DA"));
  ASSERT_TRUE(m.Escrever("DOS"));
  ASSERT_TRUE(m.Fechar());
  EXPECT_EQ(corpo,
            "--XYZ\r\nContent-Disposition: form-data; name=\"opcoes\"\r\n\r\n{\"a\":1}"
            "\r\n--XYZ\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"au\\\"d\\\\io.ogg\"\r\n"
            "Content-Type: audio/ogg\r\n\r\nDADOS\r\n--XYZ--\r\n");

  // Two new boundaries are checked only for their length of 64 and for being different, not for
  // their characters.
  auto a = EscritorMultipart::NovaFronteira(), b = EscritorMultipart::NovaFronteira();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
}

// Runs once with a clean close and once with an error. The 4-byte buffer forces the 13 bytes
// through several reads: 4, 4 and 2 for the first write, then 3. The end arrives either as 0 bytes
// or as the writer's error.
TEST(Tubo, BytesPassamEmPedacosEFimOuErroDaEscritaChegamAoLeitor) {
  for (bool comErro : {false, true}) {
    Tubo tubo;
    std::jthread escritor([&] {
      EXPECT_TRUE(tubo.Escrever("abcdefghij"));
      EXPECT_TRUE(tubo.Escrever("klm"));
      tubo.FecharEscrita(comErro ? std::optional<Erro>(Erro::Mensagem("Falhou.")) : std::nullopt);
    });
    std::string lido;
    char bloco[4];
    for (;;) {
      auto n = tubo.Ler(bloco, sizeof bloco);
      if (!n) {
        EXPECT_TRUE(comErro);
        EXPECT_EQ(n.error().texto(), "Falhou.");
        break;
      }
      if (*n == 0) {
        EXPECT_FALSE(comErro);
        break;
      }
      lido.append(bloco, *n);
    }
    EXPECT_EQ(lido, "abcdefghijklm");
  }
}

// Reading only one byte leaves the writer blocked in Escrever. FecharLeitura must release it with
// an error, and any later write must fail at once.
TEST(Tubo, FecharALeituraSoltaOEscritorPreso) {
  Tubo tubo;
  Resultado<void> r;
  std::jthread escritor([&] { r = tubo.Escrever("ninguém lê"); });
  char c;
  ASSERT_EQ(tubo.Ler(&c, 1).value(), 1u);
  tubo.FecharLeitura();
  escritor.join();
  ASSERT_FALSE(r);
  EXPECT_FALSE(tubo.Escrever("depois"));
}

}  // namespace
}  // namespace verbeta
