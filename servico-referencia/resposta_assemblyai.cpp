// Leitura do envio, do estado e das falas (em milissegundos) da transcrição.
#include "servico-referencia/resposta_assemblyai.h"

#include <optional>
#include <vector>

#include "nucleo/json/leitor.h"

namespace verbeta::referencia {

namespace {

using json::Destino;
using json::MesmoNome;

// Holds one word as it is read. The speaker stays a raw string and is empty when the key is
// missing. Rotulo turns it into an optional label afterwards.
struct Palavra_ {
  PalavraBruta p;
  std::string falante;
};

// An utterance with its speaker and words kept apart from f. After parsing, each word is converted
// and appended to f.f.palavras, and then f.f is moved out.
struct Fala_ {
  FalaBruta f;
  std::string falante;
  std::vector<Palavra_> palavras;
};

// Maps the keys of one word object to its fields and skips unknown keys. It is shared by the
// top-level "words" list and by each utterance's "words".
Destino DestinoDe(Palavra_& w) {
  return Destino::Objeto([&w](std::string_view n) {
    if (MesmoNome(n, "text")) return Destino::Texto(w.p.texto);
    if (MesmoNome(n, "start")) return Destino::Real(w.p.inicio);
    if (MesmoNome(n, "end")) return Destino::Real(w.p.fim);
    if (MesmoNome(n, "confidence")) return Destino::Real(w.p.confianca);
    if (MesmoNome(n, "speaker")) return Destino::Texto(w.falante);
    return Destino::Ignorar();
  });
}

// Converts milliseconds to seconds in place, so 1530 becomes 1.53. An absent time stays absent.
void EmSegundos(std::optional<double>& ms) {
  if (ms) *ms /= 1000;
}

// Converts both times and then moves p out, which leaves w.p moved-from. Call it only once per
// word.
PalavraBruta Bruta(Palavra_& w) {
  EmSegundos(w.p.inicio);
  EmSegundos(w.p.fim);
  return std::move(w.p);
}

// An empty speaker string means no label.
std::optional<std::string> Rotulo(const std::string& falante) {
  if (falante.empty()) return std::nullopt;
  return falante;
}

}  // namespace

Resultado<std::string> LerEnvioAssemblyAI(std::string_view corpo) {
  std::string url;
  auto lido = json::LerJson(corpo, Destino::Objeto([&](std::string_view n) {
    return MesmoNome(n, "upload_url") ? Destino::Texto(url) : Destino::Ignorar();
  }));
  // An empty "upload_url" is rejected just like unreadable JSON.
  if (!lido || url.empty()) return Falha(kRespostaInvalida);
  return url;
}

Resultado<EstadoTranscricaoAssemblyAI> LerEstadoAssemblyAI(std::string_view corpo) {
  EstadoTranscricaoAssemblyAI e;
  auto lido = json::LerJson(corpo, Destino::Objeto([&](std::string_view n) {
    if (MesmoNome(n, "id")) return Destino::Texto(e.id);
    if (MesmoNome(n, "status")) return Destino::Texto(e.status);
    if (MesmoNome(n, "error")) return Destino::Texto(e.erro);
    return Destino::Ignorar();
  }));
  // Only id and status are required; erro stays empty when the body has no "error".
  if (!lido || e.id.empty() || e.status.empty()) return Falha(kRespostaInvalida);
  return e;
}

Resultado<ResultadoTranscricao> LerRespostaAssemblyAI(std::string_view corpo, double duracaoS, bool separarFalantes) {
  RespostaBruta r;
  // Both lists are optional so that a missing key can be told apart from an empty list.
  std::optional<std::vector<Fala_>> falas;
  std::vector<Palavra_> palavras;
  std::optional<std::vector<Palavra_>> soltas;
  auto lido = json::LerJson(corpo, Destino::Objeto([&](std::string_view n) {
    if (MesmoNome(n, "audio_duration")) return Destino::Real(r.duracao);
    if (MesmoNome(n, "words")) return Destino::ListaDe(soltas, [](Palavra_& w) { return DestinoDe(w); });
    if (MesmoNome(n, "utterances"))
      return Destino::ListaDe(falas, [](Fala_& f) {
        return Destino::Objeto([&f](std::string_view k) {
          if (MesmoNome(k, "text")) return Destino::Texto(f.f.texto);
          if (MesmoNome(k, "start")) return Destino::Real(f.f.inicio);
          if (MesmoNome(k, "end")) return Destino::Real(f.f.fim);
          if (MesmoNome(k, "speaker")) return Destino::Texto(f.falante);
          if (MesmoNome(k, "words")) return Destino::ListaDe(f.palavras, [](Palavra_& w) { return DestinoDe(w); });
          return Destino::Ignorar();
        });
      });
    return Destino::Ignorar();
  }));
  // At least one of the two lists must be present. A present but empty list is accepted.
  if (!lido || (!falas && !soltas)) return Falha(kRespostaInvalida);
  // When "utterances" is present it wins, and the top-level "words" are ignored.
  if (falas) {
    for (auto& f : *falas) {
      EmSegundos(f.f.inicio);
      EmSegundos(f.f.fim);
      f.f.falante = Rotulo(f.falante);
      for (auto& w : f.palavras) f.f.palavras.push_back(Bruta(w));
      r.falas.push_back(std::move(f.f));
    }
  } else {
    std::vector<PalavraBruta> brutas;
    std::vector<std::optional<std::string>> falantes;
    // falantes and brutas are filled in the same order, so index i in both refers to the same
    // word, as FalasDasPalavras expects.
    for (auto& w : *soltas) {
      falantes.push_back(Rotulo(w.falante));
      brutas.push_back(Bruta(w));
    }
    r.falas = FalasDasPalavras(brutas, falantes);
  }
  // r.duracao comes from "audio_duration", which is already in seconds, so it is not converted.
  return MontarResultado(std::move(r), duracaoS, separarFalantes);
}

}  // namespace verbeta::referencia
