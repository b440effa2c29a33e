// Leitura do verbose_json e do diarized_json: segmentos, palavras, rótulos e a regra do silêncio.
#include "servico-referencia/resposta_openai.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "nucleo/json/leitor.h"

namespace verbeta::referencia {

namespace {

using json::Destino;
using json::MesmoNome;

// A segment's turn plus the two decoder scores used only to decide whether it is silence.
struct Segmento_ {
  FalaBruta fala;
  std::optional<double> semFala, logprob;
};

Destino DestinoDe(PalavraBruta& p) {
  return Destino::Objeto([&p](std::string_view n) {
    if (MesmoNome(n, "word")) return Destino::Texto(p.texto);
    if (MesmoNome(n, "start")) return Destino::Real(p.inicio);
    if (MesmoNome(n, "end")) return Destino::Real(p.fim);
    if (MesmoNome(n, "probability") || MesmoNome(n, "score")) return Destino::Real(p.confianca);
    return Destino::Ignorar();
  });
}

Destino DestinoDe(Segmento_& s) {
  return Destino::Objeto([&s](std::string_view n) {
    if (MesmoNome(n, "text")) return Destino::Texto(s.fala.texto);
    if (MesmoNome(n, "start")) return Destino::Real(s.fala.inicio);
    if (MesmoNome(n, "end")) return Destino::Real(s.fala.fim);
    if (MesmoNome(n, "no_speech_prob")) return Destino::Real(s.semFala);
    if (MesmoNome(n, "avg_logprob")) return Destino::Real(s.logprob);
    if (MesmoNome(n, "speaker")) {
      // null ou "" deixam o segmento sem rótulo.
      s.fala.falante.emplace();
      return Destino::Texto(*s.fala.falante);
    }
    // Words nested in the segment go into the turn's own list, not the loose list.
    if (MesmoNome(n, "words")) return Destino::ListaDe(s.fala.palavras, [](PalavraBruta& p) { return DestinoDe(p); });
    return Destino::Ignorar();
  });
}

// Both scores must be present. Example: 0.9 with -1.3 is silence; 0.7 with -0.5 is kept, because
// the log-probability is above -1.
bool Silencio(const Segmento_& s) { return s.semFala && s.logprob && *s.semFala > kSemFalaMinima && *s.logprob <= kLogprobMaxima; }

}  // namespace

std::string ModeloSemTempos(const std::string& modelo) {
  // An empty model name reads as "pedido" in the message.
  return "O modelo " + (modelo.empty() ? std::string("pedido") : modelo) +
         " não devolve os tempos das falas; use um modelo que os dê, como whisper-1 (ou um modelo Whisper num "
         "servidor próprio), ou um modelo que separa falantes (nome terminado em -diarize).";
}

Resultado<ResultadoTranscricao> LerRespostaOpenAI(std::string_view corpo, double duracaoS, bool separarFalantes,
                                                  const std::string& modelo) {
  // Optional so an absent "segments" differs from an empty list: an empty list reads as an empty
  // transcript.
  std::optional<std::vector<Segmento_>> segmentos;
  RespostaBruta r;
  std::optional<std::string> texto;
  auto lido = json::LerJson(corpo, Destino::Objeto([&](std::string_view n) {
    if (MesmoNome(n, "duration")) return Destino::Real(r.duracao);
    if (MesmoNome(n, "segments")) return Destino::ListaDe(segmentos, [](Segmento_& s) { return DestinoDe(s); });
    if (MesmoNome(n, "words")) return Destino::ListaDe(r.palavras, [](PalavraBruta& p) { return DestinoDe(p); });
    if (MesmoNome(n, "text")) return Destino::Texto(texto.emplace());
    return Destino::Ignorar();
  }));
  // Without segments, an engine error in the body wins, then a text-only body names the model, and
  // anything else is unreadable.
  if (!segmentos) {
    if (auto e = LerErroDoMotor(corpo))
      return Falha(ErroNaResposta(*e));
    if (lido && texto) return Falha(ModeloSemTempos(modelo));
    return Falha(kRespostaInvalida);
  }
  // Segments were found but the parse failed elsewhere, for example a time given as text.
  if (!lido) return Falha(kRespostaInvalida);

  std::vector<std::pair<double, double>> silencios;
  for (auto& s : *segmentos) {
    if (Silencio(s)) {
      // Only silences with both times can remove words; a silence without times just drops its
      // turn.
      if (s.fala.inicio && s.fala.fim) silencios.emplace_back(*s.fala.inicio, *s.fala.fim);
      continue;
    }
    r.falas.push_back(std::move(s.fala));
  }
  // As palavras soltas do trecho inventado vão embora com ele.
  if (!silencios.empty()) {
    // Removes a loose word only when its midpoint is inside a silence and inside no kept turn;
    // words without times stay. Example: "Obrigado" 3-4 has midpoint 3.5, inside the silence [2,6]
    // and outside the kept turns [0,2] and [6,6], so it goes.
    std::erase_if(r.palavras, [&](const PalavraBruta& p) {
      if (!p.inicio || !p.fim) return false;
      const double meio = (*p.inicio + *p.fim) / 2;
      auto dentro = [meio](double de, double ate) { return meio >= de && meio <= ate; };
      return std::ranges::any_of(silencios, [&](const auto& s) { return dentro(s.first, s.second); }) &&
             std::ranges::none_of(r.falas, [&](const FalaBruta& f) { return f.inicio && f.fim && dentro(*f.inicio, *f.fim); });
    });
  }
  return MontarResultado(std::move(r), duracaoS, separarFalantes);
}

}  // namespace verbeta::referencia
