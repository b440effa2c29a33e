// A lista fixa de extensões aceitas.
#include "nucleo/midia/extensao.h"

#include <algorithm>
#include <array>
#include <string>

namespace verbeta {

bool ExtensaoAceita(std::string_view caminho) {
  static constexpr std::array<std::string_view, 13> kAceitas = {
      ".asf", ".avi", ".m4a", ".mkv", ".mov", ".mp3", ".mp4", ".ogg", ".opus", ".wav", ".webm", ".wma", ".wmv"};
  const auto ponto = caminho.rfind('.');
  if (ponto == std::string_view::npos) return false;
  std::string extensao(caminho.substr(ponto));
  if (extensao.find_first_of("/\\") != std::string::npos) return false;
  std::transform(extensao.begin(), extensao.end(), extensao.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
  return std::find(kAceitas.begin(), kAceitas.end(), extensao) != kAceitas.end();
}

}  // namespace verbeta
