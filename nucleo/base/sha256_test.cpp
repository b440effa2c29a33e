// Testes do SHA-256 de arquivos: vazio, conteúdo maior que um bloco de leitura e arquivo ausente.
#include "nucleo/base/sha256.h"

#include <gtest/gtest.h>

#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

TEST(ShaArquivo, VazioGrandeEAusente) {
  teste::PastaTemporaria pasta;
  teste::EscreverArquivo(pasta / "vazio", "");
  EXPECT_EQ(*shaArquivo(pasta / "vazio"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  teste::EscreverArquivo(pasta / "abc", "abc");
  EXPECT_EQ(*shaArquivo(pasta / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 3 MiB de 'a' atravessa vários blocos de leitura.
  teste::EscreverArquivo(pasta / "grande", std::string(3 << 20, 'a'));
  Sha256 sha;
  std::string bloco(1 << 20, 'a');
  for (int i = 0; i < 3; ++i) sha.Acrescentar(bloco.data(), bloco.size());
  EXPECT_EQ(*shaArquivo(pasta / "grande"), sha.Hex());
  auto ausente = shaArquivo(pasta / "nao-existe");
  ASSERT_FALSE(ausente);
  EXPECT_NE(ausente.error().texto().find("No such file"), std::string::npos);
}

}  // namespace
}  // namespace verbeta
