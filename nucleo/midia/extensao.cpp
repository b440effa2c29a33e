// A lista fixa de extensões aceitas.
#include "nucleo/midia/extensao.h"

#include <algorithm>
#include <array>
#include <string>

#include "nucleo/base/texto.h"

namespace verbeta {

bool ExtensaoAceita(std::string_view caminho) {
  static constexpr std::array<std::string_view, 13> kAceitas = {
      ".asf", ".avi", ".m4a", ".mkv", ".mov", ".mp3", ".mp4", ".ogg", ".opus", ".wav", ".webm", ".wma", ".wmv"};
  // Only the last dot counts: "a.b.WebM" gives ".webm", and "aula.mp3.txt" gives ".txt".
  const auto ponto = caminho.rfind('.');
  if (ponto == std::string_view::npos) return false;
  const std::string extensao = MinusculasAscii(caminho.substr(ponto));
  // A slash after the last dot means the dot belonged to a folder name, as in "pasta.mp3/aula", so
  // the name is rejected. "aula." leaves just ".", which is not in the list.
  if (extensao.find_first_of("/\\") != std::string::npos) return false;
  return std::find(kAceitas.begin(), kAceitas.end(), extensao) != kAceitas.end();
}

}  // namespace verbeta
