// Leitura das falas ("utterances") e das palavras da resposta de /listen.
#include "servico-referencia/resposta_deepgram.h"

#include <memory>
#include <optional>
#include <vector>

#include "nucleo/json/leitor.h"

namespace verbeta::referencia {

namespace {

using json::Destino;
using json::MesmoNome;

// Keeps "punctuated_word" apart from "word" so Bruta can choose between them. The speaker is read
// as an integer.
struct Palavra_ {
  PalavraBruta p;
  std::string pontuada;
  std::optional<std::int64_t> falante;
};

struct Fala_ {
  FalaBruta f;
  std::optional<std::int64_t> falante;
  std::vector<Palavra_> palavras;
};

// Maps the keys of one word object to its fields. It is used both for utterance words and for the
// words of the first channel's first alternative.
Destino DestinoDe(Palavra_& w) {
  return Destino::Objeto([&w](std::string_view n) {
    if (MesmoNome(n, "word")) return Destino::Texto(w.p.texto);
    if (MesmoNome(n, "punctuated_word")) return Destino::Texto(w.pontuada);
    if (MesmoNome(n, "start")) return Destino::Real(w.p.inicio);
    if (MesmoNome(n, "end")) return Destino::Real(w.p.fim);
    if (MesmoNome(n, "confidence")) return Destino::Real(w.p.confianca);
    if (MesmoNome(n, "speaker")) return Destino::Inteiro(w.falante);
    return Destino::Ignorar();
  });
}

// Uses the punctuated text when it is not empty and otherwise keeps "word". The times are stored
// as read, with no unit conversion. p is moved out, so call this once per word.
PalavraBruta Bruta(Palavra_& w) {
  if (!w.pontuada.empty()) w.p.texto = std::move(w.pontuada);
  return std::move(w.p);
}

// Turns a numeric speaker into its text label, so 0 becomes "0". An absent speaker stays absent.
std::optional<std::string> Rotulo(const std::optional<std::int64_t>& falante) {
  if (!falante) return std::nullopt;
  return std::to_string(*falante);
}

}  // namespace

Resultado<ResultadoTranscricao> LerRespostaDeepgram(std::string_view corpo, double duracaoS, bool separarFalantes) {
  RespostaBruta r;
  std::optional<std::vector<Fala_>> falas;
  std::vector<Palavra_> palavrasDoCanal;
  // Set as soon as the "results" key is seen, even if its object turns out empty.
  bool temResultados = false;
  // Counts channel objects as the list reader asks for each one. Every lambda captures it by
  // reference.
  int canal = 0;
  auto lido = json::LerJson(corpo, Destino::Objeto([&](std::string_view n) {
    if (MesmoNome(n, "metadata"))
      return Destino::Objeto([&](std::string_view m) {
        return MesmoNome(m, "duration") ? Destino::Real(r.duracao) : Destino::Ignorar();
      });
    if (!MesmoNome(n, "results")) return Destino::Ignorar();
    temResultados = true;
    return Destino::Objeto([&](std::string_view m) {
      if (MesmoNome(m, "utterances"))
        return Destino::ListaDe(falas, [](Fala_& f) {
          return Destino::Objeto([&f](std::string_view k) {
            if (MesmoNome(k, "transcript")) return Destino::Texto(f.f.texto);
            if (MesmoNome(k, "start")) return Destino::Real(f.f.inicio);
            if (MesmoNome(k, "end")) return Destino::Real(f.f.fim);
            if (MesmoNome(k, "speaker")) return Destino::Inteiro(f.falante);
            if (MesmoNome(k, "words")) return Destino::ListaDe(f.palavras, [](Palavra_& w) { return DestinoDe(w); });
            return Destino::Ignorar();
          });
        });
      if (MesmoNome(m, "channels"))
        // Só o primeiro canal e a primeira alternativa: o áudio preparado é mono.
        return Destino::Lista([&] {
          // Only the first channel makes this true, because canal is 0 only on the first call.
          const bool primeiro = canal++ == 0;
          return Destino::Objeto([&, primeiro](std::string_view k) {
            if (!primeiro || !MesmoNome(k, "alternatives")) return Destino::Ignorar();
            // Each channel gets its own alternatives counter in a shared_ptr. The counter then
            // outlives this callback and is shared by every copy of the closure below.
            auto alternativa = std::make_shared<int>(0);
            return Destino::Lista([&, alternativa] {
              const bool primeira = (*alternativa)++ == 0;
              return Destino::Objeto([&, primeira](std::string_view a) {
                if (!primeira || !MesmoNome(a, "words")) return Destino::Ignorar();
                return Destino::ListaDe(palavrasDoCanal, [](Palavra_& w) { return DestinoDe(w); });
              });
            });
          });
        });
      return Destino::Ignorar();
    });
  }));
  // If the body is unreadable or has no "results", it may still be an error body from the engine.
  // Its message is preferred over the generic invalid-response error.
  if (!lido || !temResultados) {
    if (auto e = LerErroDoMotor(corpo))
      return Falha(ErroNaResposta(*e));
    return Falha(kRespostaInvalida);
  }
  // Utterances take precedence over the channel words when both are present.
  if (falas) {
    for (auto& f : *falas) {
      f.f.falante = Rotulo(f.falante);
      for (auto& w : f.palavras) f.f.palavras.push_back(Bruta(w));
      r.falas.push_back(std::move(f.f));
    }
  } else {
    std::vector<PalavraBruta> palavras;
    std::vector<std::optional<std::string>> falantes;
    for (auto& w : palavrasDoCanal) {
      falantes.push_back(Rotulo(w.falante));
      palavras.push_back(Bruta(w));
    }
    // Words and labels go in aligned order, one label per word, to FalasDasPalavras.
    r.falas = FalasDasPalavras(palavras, falantes);
  }
  // r.duracao comes from metadata.duration and is set only if the body provides it.
  return MontarResultado(std::move(r), duracaoS, separarFalantes);
}

}  // namespace verbeta::referencia
