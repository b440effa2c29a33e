// Seleção das entradas do pacote de ferramentas.
#include "nucleo/midia/nomes_ferramentas.h"

#include <algorithm>

#include "nucleo/base/texto.h"

namespace verbeta {

namespace {


// "libx.so.59" e "libx.so.59.1.2": a extensão seguida só de números de versão.
bool BibliotecaComVersao(const std::string& arquivo, std::string_view extensao) {
  // With ".so" the mark is ".so.", and rfind takes its last occurrence. "libx.so.59.37.100" leaves
  // "59.37.100", which is accepted. "libx.so.59." ends in a dot and "libx.so.1..2" holds "..", so
  // both are refused.
  const std::string marca = std::string(extensao) + ".";
  auto pos = arquivo.rfind(marca);
  // pos == 0 means there is no name before the extension.
  if (pos == std::string::npos || pos == 0) return false;
  std::string_view versao = std::string_view(arquivo).substr(pos + marca.size());
  if (versao.empty() || versao.front() == '.' || versao.back() == '.') return false;
  return versao.find_first_not_of("0123456789.") == std::string_view::npos && versao.find("..") == std::string_view::npos;
}

}  // namespace

bool EhPrograma(std::string_view arquivo, const NomesFerramentas& nomes) {
  return arquivo == nomes.ffmpeg || arquivo == nomes.ffprobe;
}

std::optional<std::string> ArquivoDaEntrada(std::string_view nomeCompleto, const NomesFerramentas& nomes) {
  // Either separator counts, so the name is only the final component.
  const auto barra = nomeCompleto.find_last_of("/\\");
  const std::string arquivo(barra == std::string_view::npos ? nomeCompleto : nomeCompleto.substr(barra + 1));
  // The license is matched with exact case at any depth, before the "/bin/" rule. A ".." anywhere
  // in the full name refuses it.
  if (arquivo == kLicenca && nomeCompleto.find("..") == std::string_view::npos) return arquivo;
  if (nomeCompleto.find("/bin/") == std::string_view::npos) return std::nullopt;
  // Program names are compared before lowercasing, so their case must match exactly. Libraries
  // match on the lowercased extension but keep their original name.
  if (EhPrograma(arquivo, nomes)) return arquivo;
  const auto ponto = arquivo.rfind('.');
  const std::string minusculo = MinusculasAscii(arquivo);
  if (ponto != std::string::npos && minusculo.substr(ponto) == nomes.biblioteca) return arquivo;
  if (nomes.versaoAposExtensao && BibliotecaComVersao(minusculo, nomes.biblioteca)) return arquivo;
  return std::nullopt;
}

}  // namespace verbeta
