// Leitura da resposta do motor e montagem das falas, falantes e palavras.
#include "servico-referencia/resposta_motor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/base/texto.h"
#include "nucleo/json/leitor.h"

namespace verbeta::referencia {

namespace {

using json::Destino;
using json::MesmoNome;

constexpr const char* kRespostaInvalida = "O motor de transcrição devolveu uma resposta que não pôde ser lida.";

struct PalavraBruta {
  std::string texto;
  std::optional<double> inicio, fim, probabilidade;
};

struct SegmentoBruto {
  std::string texto;
  std::optional<double> inicio, fim;
  std::optional<std::string> falante;
  std::vector<PalavraBruta> palavras;
};

struct RespostaBruta {
  std::optional<double> duracao;
  std::optional<std::vector<SegmentoBruto>> segmentos;
  std::vector<PalavraBruta> palavras;
};

Destino DestinoDe(PalavraBruta& p) {
  return Destino::Objeto([&p](std::string_view n) {
    if (MesmoNome(n, "word")) return Destino::Texto(p.texto);
    if (MesmoNome(n, "start")) return Destino::Real(p.inicio);
    if (MesmoNome(n, "end")) return Destino::Real(p.fim);
    if (MesmoNome(n, "probability")) return Destino::Real(p.probabilidade);
    return Destino::Ignorar();
  });
}

Destino DestinoDe(SegmentoBruto& s) {
  return Destino::Objeto([&s](std::string_view n) {
    if (MesmoNome(n, "text")) return Destino::Texto(s.texto);
    if (MesmoNome(n, "start")) return Destino::Real(s.inicio);
    if (MesmoNome(n, "end")) return Destino::Real(s.fim);
    if (MesmoNome(n, "speaker")) {
      // null ou "" deixam o segmento sem rótulo (ver Rotulo).
      s.falante.emplace();
      return Destino::Texto(*s.falante);
    }
    if (MesmoNome(n, "words")) return Destino::ListaDe(s.palavras, [](PalavraBruta& p) { return DestinoDe(p); });
    return Destino::Ignorar();
  });
}

bool Finito(const std::optional<double>& v) { return v && std::isfinite(*v); }

std::optional<std::string> Rotulo(const SegmentoBruto& s) {
  if (!s.falante || s.falante->empty()) return std::nullopt;
  return s.falante;
}

// Onde a palavra cai: a fala que contém o meio dela; sem nenhuma, a mais próxima. As falas têm inícios
// crescentes; `maxFim[i]` é o maior fim entre as falas 0..i, para achar uma fala longa que cubra o meio.
std::size_t FalaDaPalavra(const std::vector<Segmento>& falas, const std::vector<double>& maxFim, double meio) {
  auto depois = std::upper_bound(falas.begin(), falas.end(), meio,
                                 [](double m, const Segmento& s) { return m < s.Inicio; });
  if (depois == falas.begin()) return 0;
  auto c = static_cast<std::size_t>(depois - falas.begin()) - 1;
  for (std::size_t j = c + 1; j-- > 0 && maxFim[j] >= meio;) {
    if (falas[j].Fim >= meio) return j;
  }
  if (c + 1 < falas.size() && falas[c + 1].Inicio - meio < meio - falas[c].Fim) return c + 1;
  return c;
}

}  // namespace

Resultado<ResultadoTranscricao> LerRespostaMotor(std::string_view corpo, double duracaoS) {
  RespostaBruta r;
  auto lido = json::LerJson(corpo, Destino::Objeto([&r](std::string_view n) {
    if (MesmoNome(n, "duration")) return Destino::Real(r.duracao);
    if (MesmoNome(n, "segments")) return Destino::ListaDe(r.segmentos, [](SegmentoBruto& s) { return DestinoDe(s); });
    if (MesmoNome(n, "words")) return Destino::ListaDe(r.palavras, [](PalavraBruta& p) { return DestinoDe(p); });
    return Destino::Ignorar();
  }));
  if (!lido || !r.segmentos) return Falha(kRespostaInvalida);

  auto todasAsPalavras = [&](auto&& fn) {
    if (!r.palavras.empty()) {
      for (auto& p : r.palavras) fn(p);
    } else {
      for (auto& s : *r.segmentos)
        for (auto& p : s.palavras) fn(p);
    }
  };
  bool tempos = std::ranges::all_of(*r.segmentos, [](const SegmentoBruto& s) { return Finito(s.inicio) && Finito(s.fim); });
  todasAsPalavras([&](const PalavraBruta& p) { tempos = tempos && Finito(p.inicio) && Finito(p.fim); });
  if (!tempos) return Falha(kRespostaInvalida);

  double limite = std::numeric_limits<double>::max();
  if (std::isfinite(duracaoS) && duracaoS > 0) {
    limite = duracaoS;
  } else if (Finito(r.duracao) && *r.duracao > 0) {
    limite = *r.duracao;
  }
  auto prender = [limite](double t) { return std::clamp(t, 0.0, limite); };

  ResultadoTranscricao resultado;
  resultado.Falantes.emplace();
  resultado.Segmentos.emplace();
  auto& falas = *resultado.Segmentos;
  const bool comRotulos = std::ranges::any_of(*r.segmentos, [](const SegmentoBruto& s) { return Rotulo(s).has_value(); });
  std::vector<std::optional<std::string>> rotulos;  // o rótulo de cada falante, na ordem de aparição
  auto falanteDe = [&](const std::optional<std::string>& rotulo) {
    auto achado = std::ranges::find(rotulos, rotulo);
    if (achado == rotulos.end()) {
      rotulos.push_back(rotulo);
      auto n = std::to_string(rotulos.size());
      resultado.Falantes->push_back(Falante{"F" + n, "Falante " + n, ""});
      return "F" + n;
    }
    return "F" + std::to_string(achado - rotulos.begin() + 1);
  };

  double inicioAnterior = 0;
  for (const auto& s : *r.segmentos) {
    std::string texto(AparaEspacosUnicode(s.texto));
    if (texto.empty()) continue;
    Segmento fala;
    fala.ID = "s" + std::to_string(falas.size() + 1);
    fala.FalanteID = falanteDe(comRotulos ? Rotulo(s) : std::nullopt);
    fala.Inicio = std::max(prender(*s.inicio), inicioAnterior);
    fala.Fim = std::max(prender(*s.fim), fala.Inicio);
    fala.Texto = std::move(texto);
    inicioAnterior = fala.Inicio;
    falas.push_back(std::move(fala));
  }
  if (resultado.Falantes->empty()) falanteDe(std::nullopt);
  if (falas.empty()) return resultado;

  std::vector<double> maxFim(falas.size());
  for (std::size_t i = 0; i < falas.size(); ++i) maxFim[i] = std::max(falas[i].Fim, i > 0 ? maxFim[i - 1] : 0.0);
  todasAsPalavras([&](const PalavraBruta& p) {
    std::string texto(AparaEspacosUnicode(p.texto));
    if (texto.empty()) return;
    double inicio = prender(*p.inicio);
    double fim = std::max(prender(*p.fim), inicio);
    auto& fala = falas[FalaDaPalavra(falas, maxFim, (inicio + fim) / 2)];
    // Dentro da fala e sem começar antes do fim da palavra anterior: assim as legendas podem usar os tempos.
    double piso = fala.Palavras.empty() ? fala.Inicio : fala.Palavras.back().Fim;
    Palavra w{std::move(texto), std::clamp(inicio, piso, fala.Fim), 0, std::nullopt};
    w.Fim = std::clamp(fim, w.Inicio, fala.Fim);
    if (Finito(p.probabilidade)) w.Confianca = std::clamp(*p.probabilidade, 0.0, 1.0);
    fala.Palavras.push_back(std::move(w));
  });
  return resultado;
}

}  // namespace verbeta::referencia
