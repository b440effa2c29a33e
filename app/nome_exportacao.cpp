// Regras de nome das exportações, sem acesso a disco.
#include "app/nome_exportacao.h"

#include <algorithm>
#include <cctype>

namespace verbeta {

namespace {

bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  // Comparing sizes first ends the check early. tolower receives unsigned char values so that
  // negative chars are never passed to it.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

bool FormatoExportacaoValido(std::string_view formato) {
  return formato == "docx" || formato == "srt" || formato == "txt";
}

std::string NomePadraoExportacao(std::string_view caminhoDocumento, std::string_view formato) {
  // Only '/' counts as a separator when taking the base name here, unlike CaminhoFinalExportacao.
  auto barra = caminhoDocumento.find_last_of('/');
  std::string_view base = barra == std::string_view::npos ? caminhoDocumento : caminhoDocumento.substr(barra + 1);
  // Exactly one ".vbt" is removed, and only in lowercase: "x.vbt.vbt" becomes "x.vbt".
  if (base.ends_with(".vbt")) base.remove_suffix(4);
  std::string nome(base);
  nome += '.';
  nome += formato;
  return nome;
}

std::string CaminhoFinalExportacao(std::string_view escolhido, std::string_view formato) {
  // Both separators are accepted so that Windows-style paths are split as well.
  auto separador = escolhido.find_last_of("/\\");
  auto ponto = escolhido.find_last_of('.');
  std::string_view extensao;
  // A dot before the last separator belongs to a folder: "/tmp/pasta.v2/ata" has no extension.
  if (ponto != std::string_view::npos && (separador == std::string_view::npos || ponto > separador)) {
    extensao = escolhido.substr(ponto);
  }
  std::string desejada = "." + std::string(formato);
  std::string caminho(escolhido);
  // A missing extension is empty and never equals ".docx", so the extension is appended.
  // "/tmp/ata." has extension ".", which gives "/tmp/ata..srt".
  if (!IguaisSemCaixa(extensao, desejada)) caminho += desejada;
  return caminho;
}

}  // namespace verbeta
