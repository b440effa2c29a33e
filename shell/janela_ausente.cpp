// A janela numa versão construída sem WebKitGTK: só explica como usar o modo navegador.
#include <iostream>

#include "shell/janela.h"

namespace verbeta {

int ExecutarJanela(const OpcoesShell&, ConfiguracaoApp, std::chrono::steady_clock::time_point, int) {
  std::cerr << "Não foi possível abrir o Verbeta: esta versão foi construída sem a janela (WebKitGTK); "
               "use verbeta --navegador."
            << std::endl;
  return 0;
}

}  // namespace verbeta
