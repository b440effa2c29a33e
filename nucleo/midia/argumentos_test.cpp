// Testes das listas de argumentos de ffprobe e ffmpeg.
#include "nucleo/midia/argumentos.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

using Lista = std::vector<std::string>;

TEST(Argumentos, SondagemPedeFormatoEFluxosEmJson) {
  EXPECT_EQ(ArgumentosSondagem("/g/a.mp4"),
            (Lista{"-v", "error", "-show_entries", "format=duration,format_name:stream=codec_type,duration", "-of",
                   "json", "/g/a.mp4"}));
}

TEST(Argumentos, ExtracaoTemOs22ArgumentosETrocaOCodificadorParaM4a) {
  const Lista opus = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y",   "-i",        "/g/a.mp4", "-map",
                      "0:a:0",    "-vn",          "-ac",       "1",     "-ar",  "16000",     "-c:a",     "libopus",
                      "-b:a",     "32k",          "-progress", "pipe:1", "-nostats", "/t/audio.ogg"};
  EXPECT_EQ(ArgumentosExtracao("/g/a.mp4", "/t/audio.ogg"), opus);

  for (std::string saida : {"/t/audio.m4a", "/t/audio.M4A"}) {
    auto aac = opus;
    aac[15] = "aac";
    aac[21] = saida;
    EXPECT_EQ(ArgumentosExtracao("/g/a.mp4", saida), aac) << saida;
  }
  // Só o argumento que é exatamente "libopus" muda; o nome do arquivo não.
  auto args = ArgumentosExtracao("/g/libopus", "/t/libopus.m4a");
  EXPECT_EQ(args[6], "/g/libopus");
  EXPECT_EQ(args[15], "aac");
}

}  // namespace
}  // namespace verbeta
