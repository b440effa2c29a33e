// Testes da gravação atômica: pastas criadas, substituição, permissões e falhas sem rastro.
#include "nucleo/documento/gravar_atomico.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;

// Returns only the permission bits, for comparing against 0600 and 0700.
mode_t Modo(const fs::path& p) {
  struct stat info;
  ::stat(p.c_str(), &info);
  return info.st_mode & 0777;
}

// Writes into two missing folders and checks the file is 0600 and the folders 0700. It then
// overwrites with empty content and checks that only the destination remains in the folder.
TEST(GravarAtomico, CriaAsPastasESubstituiODestinoSemDeixarTemporario) {
  teste::PastaTemporaria raiz;
  auto destino = raiz / "a" / "b" / "estado.json";
  ASSERT_TRUE(GravarAtomico(destino, "primeiro"));
  EXPECT_EQ(teste::LerArquivo(destino), "primeiro");
  EXPECT_EQ(Modo(destino), 0600u);
  EXPECT_EQ(Modo(raiz / "a"), 0700u);
  EXPECT_EQ(Modo(raiz / "a" / "b"), 0700u);

  ASSERT_TRUE(GravarAtomico(destino, ""));
  EXPECT_EQ(teste::LerArquivo(destino), "");
  EXPECT_EQ(teste::ListarPasta(raiz / "a" / "b"), "estado.json");
}

// rename cannot replace a non-empty directory, so this forces a failure after the temporary is
// written. The error must be a system error, and the temporary must be gone from the folder.
TEST(GravarAtomico, RenameQueFalhaDeixaODestinoComoEstavaESemTemporario) {
  teste::PastaTemporaria raiz;
  // Um destino que é uma pasta não vazia não pode ser substituído por rename.
  fs::create_directories(raiz / "doc.vbt" / "dentro");
  auto r = GravarAtomico(raiz / "doc.vbt", "novo");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo(), TipoErro::Sistema);
  EXPECT_TRUE(fs::is_directory(raiz / "doc.vbt" / "dentro"));
  EXPECT_EQ(teste::ListarPasta(raiz.caminho()), "doc.vbt");
}

// Skipped as root. The folder allows only read and execute, so creating the temporary fails and
// the system's message is passed through.
TEST(GravarAtomico, PastaSemPermissaoDevolveOErroDoSistema) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignora permissões de pasta";
  teste::PastaTemporaria raiz;
  fs::create_directories(raiz / "fechada");
  fs::permissions(raiz / "fechada", fs::perms::owner_read | fs::perms::owner_exec);
  auto r = GravarAtomico(raiz / "fechada" / "x", "y");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().texto().find("Permission denied"), std::string::npos);
}

// A path below a regular file cannot be created as a folder, and the existing file's content must
// stay untouched.
TEST(GravarAtomico, CaminhoSobUmArquivoFalhaSemCriarNada) {
  teste::PastaTemporaria raiz;
  teste::EscreverArquivo(raiz / "arquivo", "x");
  auto r = GravarAtomico(raiz / "arquivo" / "filho", "y");
  ASSERT_FALSE(r);
  EXPECT_EQ(teste::LerArquivo(raiz / "arquivo"), "x");
}

}  // namespace
}  // namespace verbeta
