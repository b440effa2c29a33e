// Pastas e arquivos de apoio aos testes.
#include "testes/suporte/pasta_temporaria.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace verbeta::teste {

PastaTemporaria::PastaTemporaria() {
  std::string modelo = (std::filesystem::temp_directory_path() / "verbeta-teste-XXXXXX").string();
  // mkdtemp fills in the trailing XXXXXX of the buffer in place, so caminho_ takes the created
  // directory's real name; a failure throws instead of leaving an empty path.
  if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
  caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
  // Every filesystem call here takes this error_code, so the destructor never throws and any
  // failure is silently skipped.
  std::error_code ec;
  // Devolve permissões que um teste possa ter tirado, para conseguir apagar.
  for (auto it = std::filesystem::recursive_directory_iterator(caminho_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Permissions are restored before the iterator moves on, so it can still descend into a
    // directory whose access a test removed.
    if (it->is_directory(ec)) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, ec);
  }
  std::filesystem::remove_all(caminho_, ec);
}

std::string LerArquivo(const std::filesystem::path& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void EscreverArquivo(const std::filesystem::path& caminho, std::string_view conteudo) {
  // Missing parent directories are created first, so nested paths in a fresh folder work.
  std::filesystem::create_directories(caminho.parent_path());
  std::ofstream out(caminho, std::ios::binary | std::ios::trunc);
  out.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
}

std::string ListarPasta(const std::filesystem::path& pasta) {
  std::set<std::string> nomes;
  std::error_code ec;
  // If the folder is missing or unreadable, ec is set and the result stays empty.
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) nomes.insert(e.path().filename().string());
  std::string texto;
  // Names are joined with single spaces in set order, e.g. {"b.txt","a"} becomes "a b.txt".
  for (const auto& n : nomes) texto += (texto.empty() ? "" : " ") + n;
  return texto;
}

}  // namespace verbeta::teste
