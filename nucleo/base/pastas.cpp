// CriarPastas com mkdir(2), para que cada pasta nova nasça com 0700.
#include "nucleo/base/pastas.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace verbeta {

Resultado<void> CriarPastas(const std::filesystem::path& pasta) {
  if (pasta.empty()) return {};
  std::vector<std::filesystem::path> faltando;
  // Walks upward, collecting each missing path, until one exists. An existing non-directory stops
  // with ENOTDIR.
  for (auto p = pasta; !p.empty(); p = p.parent_path()) {
    struct stat info;
    if (::stat(p.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return Falha(ErroSistema(ENOTDIR, "mkdir", p.string()));
      break;
    }
    faltando.push_back(p);
    // The root is its own parent, so this ends the walk.
    if (p == p.parent_path()) break;
  }
  for (auto it = faltando.rbegin(); it != faltando.rend(); ++it) {
    // Creates top-down. EEXIST is tolerated when the path appeared between stat and mkdir.
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return Falha(ErroSistema(errno, "mkdir", it->string()));
  }
  return {};
}

}  // namespace verbeta
