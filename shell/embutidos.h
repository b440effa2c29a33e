// Os arquivos da interface embutidos no executável (a saída do Vite) e o runtime do shell.
#pragma once

#include <span>
#include <string_view>

namespace verbeta {

struct ArquivoEmbutido {
  std::string_view caminho;   // "/index.html", "/assets/index-abc.js"
  std::string_view conteudo;
};

// Tabela gerada na compilação, ordenada por caminho.
std::span<const ArquivoEmbutido> ArquivosEmbutidos();
// O conteúdo do arquivo embutido nesse caminho, ou nullptr.
const ArquivoEmbutido* AcharEmbutido(std::string_view caminho);
// O runtime do shell servido em /_shell.js.
std::string_view RuntimeShell();

}  // namespace verbeta
