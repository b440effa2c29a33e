// Testes de ExtensaoAceita.
#include "nucleo/midia/extensao.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

// The cases cover uppercase letters, several dots, a Windows path, a dot in a folder name with
// either separator, a bare ".mp3" (accepted, since only the extension is checked), a trailing dot
// and the empty string.
TEST(ExtensaoAceita, DecidePelaUltimaExtensaoSemDistinguirMaiusculas) {
  struct Caso {
    const char* caminho;
    bool aceito;
  };
  for (auto c : {Caso{"/gravacoes/Aula.MP3", true}, Caso{"entrevista.opus", true}, Caso{"a.b.WebM", true},
                 Caso{"C:\\Users\\ana\\audiencia.wmv", true}, Caso{"aula.flac", false}, Caso{"aula", false},
                 Caso{"pasta.mp3/aula", false}, Caso{"pasta.mp3\\aula", false}, Caso{".mp3", true},
                 Caso{"aula.mp3.txt", false}, Caso{"aula.", false}, Caso{"", false}}) {
    // The path is streamed into the failure message so the failing case can be identified.
    EXPECT_EQ(ExtensaoAceita(c.caminho), c.aceito) << c.caminho;
  }
}

}  // namespace
}  // namespace verbeta
