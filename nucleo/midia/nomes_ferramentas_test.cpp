// Testes da seleção das entradas do pacote, com os nomes do Windows e do Linux.
#include "nucleo/midia/nomes_ferramentas.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

// Holds one entry name and the installed name expected for it, or nullopt when the entry is not
// installed.
struct Caso {
  const char* entrada;
  std::optional<std::string> arquivo;
};

void Conferir(const NomesFerramentas& nomes, std::initializer_list<Caso> casos) {
  // The entry name is streamed on failure so the failing row can be told apart.
  for (const auto& c : casos) EXPECT_EQ(ArquivoDaEntrada(c.entrada, nomes), c.arquivo) << c.entrada;
}

TEST(ArquivoDaEntrada, Windows) {
  // With Windows names, programs must match case exactly while the library extension does not.
  // "/bin/" needs forward slashes and a folder above it. The license is refused only with ".." or
  // another case. A path through "..\\" still yields just its final name, and a Linux library is
  // not taken.
  Conferir(kNomesWindows, {
                              {"ffmpeg-9.0.2/bin/ffmpeg.exe", "ffmpeg.exe"},
                              {"ffmpeg-9.0.2/bin/ffprobe.exe", "ffprobe.exe"},
                              {"ffmpeg-9.0.2/bin/avcodec-61.dll", "avcodec-61.dll"},
                              {"ffmpeg-9.0.2/bin/SWSCALE-8.DLL", "SWSCALE-8.DLL"},  // extensão sem caixa
                              {"ffmpeg-9.0.2/bin/FFMPEG.EXE", std::nullopt},        // programa com caixa
                              {"ffmpeg-9.0.2/bin/ffplay.exe", std::nullopt},
                              {"ffmpeg-9.0.2/bin/", std::nullopt},
                              {"bin/ffmpeg.exe", std::nullopt},  // sem pasta acima de bin
                              {"ffmpeg-9.0.2/lib/avcodec.dll", std::nullopt},
                              {"ffmpeg-9.0.2/LICENSE.txt", "LICENSE.txt"},
                              {"LICENSE.txt", "LICENSE.txt"},
                              {"../../LICENSE.txt", std::nullopt},
                              {"ffmpeg-9.0.2/license.txt", std::nullopt},
                              {"ffmpeg-9.0.2\\bin\\ffmpeg.exe", std::nullopt},  // "/bin/" só com barras
                              {"x/bin/..\\..\\ffmpeg.exe", "ffmpeg.exe"},       // o nome é só o último componente
                              {"ffmpeg-9.0.2/bin/avcodec.so", std::nullopt},
                          });
}

TEST(ArquivoDaEntrada, Linux) {
  // With Linux names, versioned libraries pass only with digits and single dots after ".so".
  // Programs are taken under any folder ending in "/bin/", even an absolute one, and Windows
  // program or library names are refused.
  Conferir(kNomesLinux, {
                            {"ffmpeg-9.0.2/bin/ffmpeg", "ffmpeg"},
                            {"/abs/bin/ffprobe", "ffprobe"},
                            {"ffmpeg-9.0.2/bin/libavcodec.so", "libavcodec.so"},
                            {"ffmpeg-9.0.2/bin/libavcodec.so.59", "libavcodec.so.59"},
                            {"ffmpeg-9.0.2/bin/libavcodec.so.59.37.100", "libavcodec.so.59.37.100"},
                            {"ffmpeg-9.0.2/bin/LIBX.SO", "LIBX.SO"},
                            {"ffmpeg-9.0.2/bin/libx.so.59.", std::nullopt},
                            {"ffmpeg-9.0.2/bin/libx.so.abc", std::nullopt},
                            {"ffmpeg-9.0.2/bin/libx.so.1..2", std::nullopt},
                            {"ffmpeg-9.0.2/bin/ffmpeg.exe", std::nullopt},
                            {"ffmpeg-9.0.2/bin/avcodec.dll", std::nullopt},
                            {"bin/ffmpeg", std::nullopt},
                        });
}

}  // namespace
}  // namespace verbeta
