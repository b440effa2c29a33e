// A janela de verdade sob Xvfb, com o usuário em inglês e uma fonte própria no desktop: a página fica em português do
// Brasil (idioma, datas, números) e escreve com a fonte do desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/processo_teste.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(JanelaIdioma, PaginaEmPortuguesDoBrasilComOUsuarioEmIngles) {
  if (!VERBETA_JANELA) GTEST_SKIP() << "Construído sem WebKitGTK: a janela não existe nesta versão.";
  std::string tela;
  auto xvfb = teste::IniciarXvfb(tela);
  if (!xvfb) GTEST_SKIP() << "Não foi possível iniciar um servidor de tela (Xvfb).";

  teste::PastaTemporaria pasta;
  fs::create_directories(pasta / "config" / "gtk-3.0");
  std::ofstream(pasta / "config" / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-font-name=Liberation Serif 11\n";
  teste::Processo janela(
      VERBETA_EXECUTAVEL_DEV, {},
      teste::AmbienteDaJanela(pasta.caminho(), tela,
                              {"LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8", "LANGUAGE=en_US", "VBT_SONDA=1"}));
  auto sonda = [&](const std::string& js) {
    return janela.Escrever(js + "\n") ? janela.Linha(10s).value_or("(sem resposta)") : "(sonda fechada)";
  };
  std::string pagina;
  for (int i = 0; i < 300; ++i) {
    pagina = sonda("return location.protocol + document.readyState");
    if (pagina == R"({"ok":true,"valor":"http:complete"})") break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_EQ(pagina, R"({"ok":true,"valor":"http:complete"})");

  // O campo de data da página (dd/mm/aaaa) segue o mesmo idioma padrão que estas formatações.
  EXPECT_EQ(sonda("return [navigator.language, new Date(2025, 2, 12).toLocaleDateString(), (1234.5).toLocaleString()]"),
            R"({"ok":true,"valor":["pt-BR","12/03/2025","1.234,5"]})");

  // O texto sem família própria (sans-serif, a da interface) sai na fonte do desktop, não na sans-serif padrão.
  EXPECT_EQ(sonda("const largura = (f) => { const s = document.createElement('span'); s.style.font = '40px ' + f; "
                  "s.textContent = 'Degravação revisada'; document.body.append(s); "
                  "const l = s.getBoundingClientRect().width; s.remove(); return l; }; "
                  "return [largura('sans-serif') === largura('\"Liberation Serif\"'), "
                  "largura('sans-serif') === largura('\"Liberation Sans\"')]"),
            R"({"ok":true,"valor":[true,false]})");

  janela.Sinal(SIGTERM);
  EXPECT_EQ(janela.Esperar(20s), 0);
  xvfb->Sinal(SIGTERM);
  xvfb->Esperar(5s);
}

}  // namespace
}  // namespace verbeta
