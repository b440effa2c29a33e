// As opções da linha de comando: modo navegador, porta e o roteiro de respostas dos diálogos.
#pragma once

#include <string>
#include <vector>

#include "nucleo/base/erro.h"

namespace verbeta {

struct OpcoesShell {
  bool navegador = false;       // --navegador
  int porta = 0;                // --porta N (0: uma livre)
  std::string respostasDialogos;  // --respostas-dialogos ARQUIVO
  std::string arquivo;            // um documento a abrir (o argumento sem opção), em caminho absoluto
};

// Lê os argumentos (sem o nome do programa); o erro diz o que está errado, em minúsculas.
Resultado<OpcoesShell> LerOpcoes(const std::vector<std::string>& argumentos);

}  // namespace verbeta
