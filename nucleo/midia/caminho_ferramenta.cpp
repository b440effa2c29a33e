// Caminhos absolutos para as ferramentas de mídia.
#include "nucleo/midia/caminho_ferramenta.h"

namespace verbeta {

std::string CaminhoParaFerramenta(const std::filesystem::path& caminho) {
  if (caminho.is_absolute()) return caminho.string();
  std::error_code ec;
  auto absoluto = std::filesystem::absolute(caminho, ec);
  // Sem a pasta atual, "./" basta para que não comece por "-" nem por um protocolo.
  return ec ? "./" + caminho.string() : absoluto.string();
}

}  // namespace verbeta
