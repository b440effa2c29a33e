// Testes do SHA-256 de arquivos: vazio, conteúdo maior que um bloco de leitura, ausente, FIFO e cancelamento.
#include "nucleo/base/sha256.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

// The two fixed digests are expected for the empty file and for "abc".
TEST(ShaArquivo, VazioGrandeEAusente) {
  teste::PastaTemporaria pasta;
  auto raiz = Contexto::Raiz();
  teste::EscreverArquivo(pasta / "vazio", "");
  EXPECT_EQ(*shaArquivo(raiz, pasta / "vazio"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  teste::EscreverArquivo(pasta / "abc", "abc");
  EXPECT_EQ(*shaArquivo(raiz, pasta / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 3 MiB de 'a' atravessa vários blocos de leitura.
  teste::EscreverArquivo(pasta / "grande", std::string(3 << 20, 'a'));
  Sha256 sha;
  std::string bloco(1 << 20, 'a');
  // The reference digest streams the same 3 MiB in three calls, so the file path must match it
  // across block boundaries.
  for (int i = 0; i < 3; ++i) sha.Acrescentar(bloco.data(), bloco.size());
  EXPECT_EQ(*shaArquivo(raiz, pasta / "grande"), sha.Hex());
  auto ausente = shaArquivo(raiz, pasta / "nao-existe");
  ASSERT_FALSE(ausente);
  // The missing-file error must carry the system's own message text.
  EXPECT_NE(ausente.error().texto().find("No such file"), std::string::npos);
}

TEST(ShaArquivo, CanceladoOuQueNaoEArquivoComumFalhaNaHora) {
  teste::PastaTemporaria pasta;
  teste::EscreverArquivo(pasta / "grande", std::string(3 << 20, 'a'));
  auto cancelado = Contexto::Raiz();
  // Canceled before the call, so the very first check fails with Erro::Cancelado even though the
  // file exists.
  cancelado->Cancelar();
  auto r = shaArquivo(cancelado, pasta / "grande");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Erro::Cancelado());
  // A FIFO is not a regular file. The expected text shows AbrirComum rejects it at open, before
  // any read.
  ASSERT_EQ(::mkfifo((pasta / "fifo").c_str(), 0600), 0);
  auto fifo = shaArquivo(Contexto::Raiz(), pasta / "fifo");
  ASSERT_FALSE(fifo);
  EXPECT_EQ(fifo.error().texto(), "open " + (pasta / "fifo").string() + ": não é um arquivo comum.");
}

}  // namespace
}  // namespace verbeta
