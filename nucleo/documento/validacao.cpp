// Regras de ValidarNovo e ValidarDocumento, na ordem em que decidem a mensagem.
#include "nucleo/documento/validacao.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "nucleo/base/texto.h"

namespace verbeta {

namespace {


// The limit is in bytes, and a title made only of Unicode spaces, such as a no-break space, counts
// as empty.
bool TituloValido(const std::string& titulo) {
  return titulo.size() <= kMaxTitulo && !AparaEspacosUnicode(titulo).empty();
}

// The comparison is exact, so "Juridico" with a capital letter is rejected.
bool ModeloValido(const std::string& modelo) { return modelo == "juridico" || modelo == "academico"; }

}  // namespace

// Only ASCII bytes pass, so any byte of a multibyte UTF-8 character, a dot, a slash or a newline
// makes the ID invalid.
bool IdentificadorValido(std::string_view id) {
  if (id.empty() || id.size() > 100) return false;
  for (char c : id) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

Resultado<void> ValidarNovo(const NovoTrabalho& novo) {
  // All four checks share one message, and they run before the speaker count, so a bad title wins
  // over a count of 0.
  bool ok = TituloValido(novo.Titulo) && ModeloValido(novo.Modelo) &&
            (!novo.Vocabulario || novo.Vocabulario->size() <= 1000) && (!novo.Metadados || novo.Metadados->size() <= 20);
  if (!ok) return Falha("Confira o título, o modelo e os dados do trabalho.");
  if (novo.NumeroFalantes && (*novo.NumeroFalantes < 1 || *novo.NumeroFalantes > 100))
    return Falha("Informe de 1 a 100 falantes.");
  return {};
}

Resultado<void> ValidarDocumento(const Documento& d) {
  bool cabecalho = d.Versao == 1 && d.Idioma == "pt-BR" && IdentificadorValido(d.ID) && TituloValido(d.Titulo) &&
                   ModeloValido(d.Modelo) && std::isfinite(d.Midia.DuracaoS) && d.Midia.DuracaoS > 0 &&
                   d.Midia.SHA256.size() == 64;
  if (!cabecalho) return Falha("Documento inválido ou de uma versão incompatível.");

  // Speakers are collected first so that segments can be checked against them; without a speaker
  // list, any segment fails.
  std::unordered_set<std::string_view> falantes;
  if (d.Falantes) {
    for (const auto& f : *d.Falantes) {
      if (f.ID.empty() || f.Nome.empty() || !falantes.insert(f.ID).second) return Falha("Falantes inválidos no resultado.");
    }
  }
  std::unordered_set<std::string_view> falas;
  if (d.Segmentos) {
    falas.reserve(d.Segmentos->size());
    for (const auto& s : *d.Segmentos) {
      // An infinite Inicio is caught by Inicio <= Fim once Fim is known to be finite, and a
      // repeated segment ID makes insert return false.
      bool ok = !s.ID.empty() && falantes.contains(s.FalanteID) && !std::isnan(s.Inicio) && !std::isnan(s.Fim) &&
                s.Inicio >= 0 && s.Inicio <= s.Fim && !std::isinf(s.Fim) && falas.insert(s.ID).second;
      if (!ok) return Falha("Falas inválidas no resultado.");
    }
  }
  return {};
}

}  // namespace verbeta
