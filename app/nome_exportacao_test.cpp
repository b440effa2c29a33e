// Nome sugerido e caminho final das exportações.
#include "app/nome_exportacao.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

TEST(NomeExportacao, FormatosSoEmMinusculas) {
  // Only these three exact lowercase names pass. Uppercase, other formats and the empty string are
  // rejected.
  EXPECT_TRUE(FormatoExportacaoValido("docx"));
  EXPECT_TRUE(FormatoExportacaoValido("srt"));
  EXPECT_TRUE(FormatoExportacaoValido("txt"));
  EXPECT_FALSE(FormatoExportacaoValido("DOCX"));
  EXPECT_FALSE(FormatoExportacaoValido("pdf"));
  EXPECT_FALSE(FormatoExportacaoValido(""));
}

TEST(NomeExportacao, NomePadraoTiraUmVbtFinalNaMesmaGrafia) {
  // Only a final lowercase ".vbt" is removed: "ata.VBT" keeps it, and "x.vbt.vbt" loses just one.
  EXPECT_EQ(NomePadraoExportacao("/docs/a1b2.vbt", "srt"), "a1b2.srt");
  EXPECT_EQ(NomePadraoExportacao("/docs/ata.VBT", "srt"), "ata.VBT.srt");
  EXPECT_EQ(NomePadraoExportacao("/docs/x.vbt.vbt", "txt"), "x.vbt.txt");
  EXPECT_EQ(NomePadraoExportacao("/docs/semextensao", "docx"), "semextensao.docx");
}

TEST(NomeExportacao, CaminhoFinalGanhaAExtensaoQuandoFalta) {
  // Each tuple is the chosen path, the format and the expected final path.
  const std::tuple<const char*, const char*, const char*> casos[] = {
      {"/tmp/ata", "docx", "/tmp/ata.docx"},
      {"/tmp/ata.Docx", "docx", "/tmp/ata.Docx"},
      {"/tmp/ata.txt", "docx", "/tmp/ata.txt.docx"},
      {"/tmp/pasta.v2/ata", "docx", "/tmp/pasta.v2/ata.docx"},
      {"C:\\pasta.v2\\ata", "srt", "C:\\pasta.v2\\ata.srt"},
      {"/tmp/ata.", "srt", "/tmp/ata..srt"},
      {"/tmp/ata.SRT", "srt", "/tmp/ata.SRT"},
  };
  for (const auto& [escolhido, formato, esperado] : casos) {
    // Streaming the chosen path names the failing row.
    EXPECT_EQ(CaminhoFinalExportacao(escolhido, formato), esperado) << escolhido;
  }
}

}  // namespace
}  // namespace verbeta
