// Os URIs de um arrasto só servem à soltura desse mesmo arrasto.
#include "shell/arrasto.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

using Uris = std::vector<std::string>;

TEST(ArrastoPendente, UrisDeUmArrastoAbandonadoNaoVaoParaASolturaDeOutro) {
  auto abandonado = std::make_shared<int>(1);
  auto texto = std::make_shared<int>(2);
  ArrastoPendente p;
  p.Guardar(abandonado, {"file:///velho.mp3"});
  // Outro arrasto, sem arquivos, é solto: nada de arquivos, e os velhos são esquecidos.
  EXPECT_EQ(p.Tomar(texto.get()), Uris{});
  EXPECT_EQ(p.Tomar(abandonado.get()), Uris{});

  auto arquivos = std::make_shared<int>(3);
  p.Guardar(abandonado, {"file:///velho.mp3"});
  p.Guardar(arquivos, {"file:///a.mp3", "file:///b.wav"});  // o mais novo substitui
  EXPECT_EQ(p.Tomar(arquivos.get()), (Uris{"file:///a.mp3", "file:///b.wav"}));
  EXPECT_EQ(p.Tomar(arquivos.get()), Uris{}) << "uma soltura usa os URIs uma vez só";
  EXPECT_EQ(p.Tomar(nullptr), Uris{});
}

TEST(ArrastoPendente, GuardarMantemOArrastoVivoAteSerTomado) {
  std::weak_ptr<int> observado;
  ArrastoPendente p;
  {
    auto arrasto = std::make_shared<int>(1);
    observado = arrasto;
    p.Guardar(arrasto, {"file:///a.mp3"});
  }
  EXPECT_FALSE(observado.expired()) << "o endereço poderia ser reusado por um arrasto novo";
  p.Tomar(nullptr);
  EXPECT_TRUE(observado.expired());
}

}  // namespace
}  // namespace verbeta
