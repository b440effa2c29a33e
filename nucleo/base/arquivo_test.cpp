// Testes da leitura de arquivos comuns: ausente, limite, e o que não é arquivo comum recusado sem travar.
#include "nucleo/base/arquivo.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;

TEST(LerArquivoPequeno, ComumAusenteLimiteEOQueNaoEArquivoComum) {
  teste::PastaTemporaria pasta;
  teste::EscreverArquivo(pasta / "a", std::string(100000, 'x'));
  ASSERT_EQ(::mkfifo((pasta / "fifo").c_str(), 0600), 0);
  fs::create_directories(pasta / "pasta");
  const auto naoComum = [](const fs::path& p) { return "open " + p.string() + ": não é um arquivo comum."; };
  struct Caso {
    fs::path caminho;
    std::size_t limite;
    std::string erro;  // vazio: lido (ou ausente)
  } casos[] = {
      {pasta / "a", 100000, ""},
      {pasta / "a", 99999, "read " + (pasta / "a").string() + ": arquivo grande demais."},
      {pasta / "ausente", 10, ""},
      {pasta / "fifo", 10, naoComum(pasta / "fifo")},  // sem escritor: abrir bloquearia
      {pasta / "pasta", 10, naoComum(pasta / "pasta")},
      {"/dev/zero", 10, naoComum("/dev/zero")},  // leria para sempre
  };
  for (const auto& c : casos) {
    auto lido = LerArquivoPequeno(c.caminho, c.limite);
    EXPECT_EQ(lido ? "" : lido.error().texto(), c.erro) << c.caminho;
  }
  EXPECT_EQ(LerArquivoPequeno(pasta / "a")->value().size(), 100000u);
  EXPECT_FALSE(LerArquivoPequeno(pasta / "ausente")->has_value());
  EXPECT_FALSE(AbrirComum(pasta / "ausente"));
}

}  // namespace
}  // namespace verbeta
