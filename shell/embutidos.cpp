// Busca nos arquivos embutidos (a tabela é gerada na compilação, já ordenada por caminho).
#include "shell/embutidos.h"

#include <algorithm>

namespace verbeta {

const ArquivoEmbutido* AcharEmbutido(std::string_view caminho) {
  auto arquivos = ArquivosEmbutidos();
  auto it = std::find_if(arquivos.begin(), arquivos.end(), [&](const ArquivoEmbutido& a) { return a.caminho == caminho; });
  return it == arquivos.end() ? nullptr : &*it;
}

}  // namespace verbeta
