// Leitura do roteiro de respostas dos diálogos.
#include "shell/dialogos_roteiro.h"

#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

namespace verbeta {

// The file is read raw in binary mode and its whole text is passed to DeTexto.
Resultado<std::unique_ptr<DialogosRoteiro>> DialogosRoteiro::Ler(const std::filesystem::path& arquivo) {
  std::ifstream entrada(arquivo, std::ios::binary);
  if (!entrada) return Falha("não foi possível ler " + arquivo.string() + ".");
  std::ostringstream texto;
  texto << entrada.rdbuf();
  return DeTexto(texto.str());
}

Resultado<std::unique_ptr<DialogosRoteiro>> DialogosRoteiro::DeTexto(std::string_view json) {
  // Os elementos têm formas diferentes (lista, texto ou null): lidos numa árvore, não pelos destinos fixos.
  rapidjson::Document doc;
  doc.Parse(json.data(), json.size());
  constexpr const char* kForma = "as respostas dos diálogos devem ser uma lista de caminhos, listas de caminhos ou null.";
  // Any parse error or a top-level value that is not a list gives one single shape error.
  if (doc.HasParseError() || !doc.IsArray()) return Falha(kForma);
  auto roteiro = std::make_unique<DialogosRoteiro>();
  for (const auto& elemento : doc.GetArray()) {
    // Null becomes an empty Resposta, which callers treat as cancelled.
    if (elemento.IsNull()) {
      roteiro->respostas_.emplace_back();
    } else if (elemento.IsString()) {
      roteiro->respostas_.emplace_back(std::vector<std::string>{elemento.GetString()});
    } else if (elemento.IsArray()) {
      std::vector<std::string> caminhos;
      for (const auto& c : elemento.GetArray()) {
        // A single non-string inside an inner list rejects the whole file. No partial script is
        // kept.
        if (!c.IsString()) return Falha(kForma);
        caminhos.emplace_back(c.GetString(), c.GetStringLength());
      }
      roteiro->respostas_.emplace_back(std::move(caminhos));
    } else {
      return Falha(kForma);
    }
  }
  return roteiro;
}

// Records the title even when the script has run out, so Abertos lists every dialog that was
// requested.
DialogosRoteiro::Resposta DialogosRoteiro::proxima(const OpcoesDialogo& opcoes) {
  std::lock_guard trava(mu_);
  abertos_.push_back(opcoes.titulo);
  // An exhausted script answers with an empty Resposta, meaning cancelled.
  if (respostas_.empty()) return {};
  Resposta r = std::move(respostas_.front());
  respostas_.pop_front();
  return r;
}

Resultado<std::vector<std::string>> DialogosRoteiro::AbrirVarios(const OpcoesDialogo& opcoes) {
  return proxima(opcoes);
}

Resultado<std::string> DialogosRoteiro::AbrirUm(const OpcoesDialogo& opcoes) {
  auto r = proxima(opcoes);
  // Only the first path is used. For example, ["a","b"] given to AbrirUm yields "a".
  return r.empty() ? std::string() : r.front();
}

// Save and folder dialogs take the same one-path answer as AbrirUm.
Resultado<std::string> DialogosRoteiro::Salvar(const OpcoesDialogo& opcoes) { return AbrirUm(opcoes); }

Resultado<std::string> DialogosRoteiro::EscolherPasta(const OpcoesDialogo& opcoes) { return AbrirUm(opcoes); }

std::vector<std::string> DialogosRoteiro::Abertos() const {
  std::lock_guard trava(mu_);
  return abertos_;
}

}  // namespace verbeta
