// Testes das extensões aceitas.
#include "nucleo/midia/extensao.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

TEST(ExtensaoAceita, ListaCaixaEPontoNaPasta) {
  for (const char* sim : {"/a/b.mp3", "/a/B.MP3", "x.Opus", "/g/v.webm", "/g/v.wmv", "/g/a.tar.wav", "c:\\g\\x.M4A"})
    EXPECT_TRUE(ExtensaoAceita(sim)) << sim;
  for (const char* nao : {"/a/b.txt", "/a/b", "/a.mp3/b", "/a.mp3\\b", "/a/mp3", "/a/b.mp3 ", "/a/b.", ""})
    EXPECT_FALSE(ExtensaoAceita(nao)) << nao;
}

}  // namespace
}  // namespace verbeta
