// Testes do registro da instalação das ferramentas.
#include "nucleo/midia/registro_ferramentas.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

// The insertion order differs from the output order. "LICENSE.txt" sorts first because uppercase
// letters have lower byte values than lowercase ones. Reading the written text back gives an equal
// map.
TEST(RegistroFerramentas, CompactoEOrdenadoPorBytes) {
  RegistroFerramentas r{{"ffprobe", "bb"}, {"LICENSE.txt", "cc"}, {"ffmpeg", "aa"}, {"libz.so", "dd"}};
  const std::string texto = EscreverRegistro(r);
  EXPECT_EQ(texto, R"({"LICENSE.txt":"cc","ffmpeg":"aa","ffprobe":"bb","libz.so":"dd"})");
  EXPECT_EQ(LerRegistro(texto, kNomesLinux), r);
}

// Each text breaks exactly one rule: not an object, ffmpeg missing, empty or null, ffprobe
// missing, a name with a folder or "..", a non-text value, or names from another platform's list.
TEST(RegistroFerramentas, RegistrosQueNaoValem) {
  for (const char* texto : {
           "",
           "[]",
           "null",
           R"({"ffprobe":"bb"})",
           R"({"ffmpeg":"","ffprobe":"bb"})",
           R"({"ffmpeg":null,"ffprobe":"bb"})",
           R"({"ffmpeg":"aa"})",
           R"({"ffmpeg":"aa","ffprobe":"bb","bin/libz.so":"cc"})",
           R"({"ffmpeg":"aa","ffprobe":"bb","..\\libz.so":"cc"})",
           R"({"ffmpeg":"aa","ffprobe":"bb","..":"cc"})",
           R"({"ffmpeg":"aa","ffprobe":1})",
           R"({"ffmpeg.exe":"aa","ffprobe.exe":"bb"})",
       }) {
    EXPECT_EQ(LerRegistro(texto, kNomesLinux), std::nullopt) << texto;
  }
  // O membro do ffprobe só precisa existir; o arquivo dele é que é conferido depois.
  EXPECT_TRUE(LerRegistro(R"({"ffmpeg":"aa","ffprobe":""})", kNomesLinux));
  // The text rejected above with kNomesLinux is accepted with kNomesWindows, so the required names
  // come only from the NomesFerramentas passed in.
  EXPECT_TRUE(LerRegistro(R"({"ffmpeg.exe":"aa","ffprobe.exe":"bb"})", kNomesWindows));
}

}  // namespace
}  // namespace verbeta
