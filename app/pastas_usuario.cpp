// Pastas do usuário segundo as variáveis e o arquivo user-dirs.dirs do XDG.
#include "app/pastas_usuario.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace verbeta {

namespace {

// An unset variable and an empty one both give an empty string, so callers treat them the same.
std::string Variavel(const char* nome) {
  const char* v = std::getenv(nome);
  return v ? std::string(v) : std::string();
}

// A linha XDG_DOCUMENTS_DIR="$HOME/..." de user-dirs.dirs, com $HOME expandido.
std::string DocumentosDeUserDirs(const std::string& home) {
  std::string config = Variavel("XDG_CONFIG_HOME");
  // The file is looked for under XDG_CONFIG_HOME when set, otherwise under home/.config.
  std::filesystem::path arquivo =
      (config.empty() ? std::filesystem::path(home) / ".config" : std::filesystem::path(config)) / "user-dirs.dirs";
  // If the file is missing the stream fails, the loop never runs, and the result is empty.
  std::ifstream entrada(arquivo);
  std::string linha;
  constexpr std::string_view kChave = "XDG_DOCUMENTS_DIR=";
  while (std::getline(entrada, linha)) {
    // The first line that starts exactly with the key is used. Indented or commented lines are
    // skipped.
    if (!linha.starts_with(kChave)) continue;
    std::string valor = linha.substr(kChave.size());
    // The surrounding quotes are removed only when both are present.
    if (valor.size() >= 2 && valor.front() == '"' && valor.back() == '"') valor = valor.substr(1, valor.size() - 2);
    // "$HOME/Docs" becomes home + "/Docs".
    if (valor.starts_with("$HOME")) valor = home + valor.substr(5);
    // A relative result is discarded, so the caller falls back to $HOME/Documents.
    if (!valor.starts_with("/")) return {};
    return valor;
  }
  return {};
}

}  // namespace

std::filesystem::path PastaDadosPadrao() {
  // The order is LOCALAPPDATA, then XDG_DATA_HOME, then HOME/.local/share. If all are empty, the
  // result is the relative path "Verbeta".
  std::string base = Variavel("LOCALAPPDATA");
  if (base.empty()) base = Variavel("XDG_DATA_HOME");
  if (base.empty()) {
    std::string home = Variavel("HOME");
    if (!home.empty()) base = home + "/.local/share";
  }
  return std::filesystem::path(base) / "Verbeta";
}

Resultado<std::filesystem::path> PastaDocumentosUsuario() {
  // The variable is used as given, without checking that it is absolute or that it exists.
  if (std::string xdg = Variavel("XDG_DOCUMENTS_DIR"); !xdg.empty()) return std::filesystem::path(xdg);
  std::string home = Variavel("HOME");
  // Without HOME neither user-dirs.dirs nor the fallback can be located, so this error is
  // returned.
  if (home.empty()) return Falha("Não foi possível localizar a pasta Documentos do Windows.");
  if (std::string pasta = DocumentosDeUserDirs(home); !pasta.empty()) return std::filesystem::path(pasta);
  return std::filesystem::path(home) / "Documents";
}

}  // namespace verbeta
