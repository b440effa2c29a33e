// Montagem das falas, falantes e palavras a partir da resposta já traduzida, e leitura do erro do motor.
#include "servico-referencia/resposta_motor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "nucleo/base/texto.h"
#include "nucleo/json/leitor.h"

namespace verbeta::referencia {

namespace {

using json::Destino;
using json::MesmoNome;

// Byte cap on engine text placed in user messages; TextoDoMotor cuts above it and appends an
// ellipsis.
constexpr std::size_t kMaiorTextoDoMotor = 300;
// In FalasDasPalavras, a gap longer than this between the current turn's end and the next word's
// start opens a new turn.
constexpr double kPausaQueSeparaFalasS = 1.5;

// A time counts only when present and not NaN or infinite; missing and non-finite values are
// handled the same way everywhere below.
bool Finito(const std::optional<double>& v) { return v && std::isfinite(*v); }

// An empty string label is treated like an absent one, so "" and null both mean no label.
std::optional<std::string> Rotulo(const FalaBruta& s) {
  if (!s.falante || s.falante->empty()) return std::nullopt;
  return s.falante;
}

// Onde a palavra cai: a fala que contém o meio dela; sem nenhuma, a mais próxima. As falas têm inícios
// crescentes; `maxFim[i]` é o maior fim entre as falas 0..i, para achar uma fala longa que cubra o meio.
std::size_t FalaDaPalavra(const std::vector<Segmento>& falas, const std::vector<double>& maxFim, double meio) {
  // Finds the first turn starting strictly after `meio`. This needs ascending starts, which
  // MontarResultado guarantees by never letting a turn start before the previous one.
  auto depois = std::upper_bound(falas.begin(), falas.end(), meio,
                                 [](double m, const Segmento& s) { return m < s.Inicio; });
  // A midpoint before the first start goes to the first turn.
  if (depois == falas.begin()) return 0;
  // `c` is the last turn starting at or before the midpoint.
  auto c = static_cast<std::size_t>(depois - falas.begin()) - 1;
  // Walks back from `c` while the running maximum end still reaches `meio`; once maxFim[j] < meio,
  // no earlier turn can cover it. Example: turns [0,10] and [2,3], meio 4.5: turn 1 ends at 3,
  // maxFim[1] is 10, so the walk goes on to turn 0, which covers it.
  for (std::size_t j = c + 1; j-- > 0 && maxFim[j] >= meio;) {
    if (falas[j].Fim >= meio) return j;
  }
  // No turn covers the midpoint, so it picks the closer of the next turn's start and c's end; a
  // tie goes to `c`.
  if (c + 1 < falas.size() && falas[c + 1].Inicio - meio < meio - falas[c].Fim) return c + 1;
  return c;
}

// Palavras sem tempos ficam entre as vizinhas (`piso`/`teto`: os limites da fala, quando há).
void PreencherTempos(std::vector<PalavraBruta>& palavras, std::optional<double> piso, std::optional<double> teto) {
  // The running previous end starts at the turn's start when there is one, otherwise at 0.
  double anterior = Finito(piso) ? *piso : 0;
  for (std::size_t i = 0; i < palavras.size(); ++i) {
    auto& p = palavras[i];
    // A missing start takes the previous word's end, but never later than the word's own known
    // end.
    if (!Finito(p.inicio)) p.inicio = Finito(p.fim) ? std::min(anterior, *p.fim) : anterior;
    if (!Finito(p.fim)) {
      std::optional<double> seguinte;
      // Looks ahead for the next known time, preferring a start over an end.
      for (std::size_t j = i + 1; j < palavras.size() && !seguinte; ++j)
        if (Finito(palavras[j].inicio)) seguinte = palavras[j].inicio;
        else if (Finito(palavras[j].fim)) seguinte = palavras[j].fim;
      if (!seguinte && Finito(teto)) seguinte = teto;
      // The end is never before the start; with nothing known ahead and no ceiling the word has
      // zero length. Example: "2014." between an end of 1.2 and a start of 3 becomes 1.2-3.
      p.fim = std::max(*p.inicio, seguinte.value_or(*p.inicio));
    }
    // After the block above both times are set, so this dereference and the ones in
    // MontarResultado are valid.
    anterior = *p.fim;
  }
}

// Strips closing quotes and parentheses first, so `sim."` and `(sim.)` still close a sentence.
bool FechaFrase(std::string_view t) {
  while (!t.empty() && (t.back() == '"' || t.back() == ')' || t.back() == '\'')) t.remove_suffix(1);
  return !t.empty() && (t.back() == '.' || t.back() == '?' || t.back() == '!');
}

}  // namespace

// Fills missing word times, checks units, clamps every time, builds turns and speakers, then
// places each word by its midpoint.
Resultado<ResultadoTranscricao> MontarResultado(RespostaBruta r, double duracaoS, bool separarFalantes) {
  // Every turn needs finite times before anything else; a single bad turn fails the whole
  // response.
  if (!std::ranges::all_of(r.falas, [](const FalaBruta& s) { return Finito(s.inicio) && Finito(s.fim); }))
    return Falha(kRespostaInvalida);
  // When the loose list has words it wins, and per-turn words are ignored (see the branch at the
  // end).
  const bool soltas = !r.palavras.empty();
  // Loose words have no turn bounds, so their gaps are filled with no floor or ceiling.
  if (soltas) PreencherTempos(r.palavras, std::nullopt, std::nullopt);
  for (auto& s : r.falas) PreencherTempos(s.palavras, s.inicio, s.fim);

  double limite = std::numeric_limits<double>::max();
  // The file duration comes first, then the duration the response reports; without either, the
  // limit stays at the double maximum.
  if (std::isfinite(duracaoS) && duracaoS > 0) {
    limite = duracaoS;
  } else if (Finito(r.duracao) && *r.duracao > 0) {
    limite = *r.duracao;
  }
  // Folga para o arredondamento do motor; além dela, as unidades da resposta estão erradas.
  if (limite < std::numeric_limits<double>::max()) {
    // The margin is 5 s or 10%, whichever is larger: a 5 s file allows up to 10 s, and a 300 s
    // file allows up to 330 s.
    const double tolerancia = limite + std::max(5.0, 0.1 * limite);
    double maior = 0;
    for (const auto& s : r.falas) {
      // Uses the raw times, before clamping; `maior` starts at 0, so negative times never cause
      // the error.
      maior = std::max({maior, *s.inicio, *s.fim});
      for (const auto& p : s.palavras) maior = std::max({maior, *p.inicio, *p.fim});
    }
    for (const auto& p : r.palavras) maior = std::max({maior, *p.inicio, *p.fim});
    if (maior > tolerancia) {
      char texto[200];
      std::snprintf(texto, sizeof texto,
                    "O motor de transcrição devolveu tempos além do fim do áudio (%.0f s num áudio de %.0f s); "
                    "confira se o servidor responde em segundos.",
                    maior, limite);
      return Falha(texto);
    }
  }
  // Clamps into [0, limite]; with no known duration this only raises negatives to 0.
  auto prender = [limite](double t) { return std::clamp(t, 0.0, limite); };

  ResultadoTranscricao resultado;
  // Both optionals are always set, even for an empty transcript, so callers can dereference them.
  resultado.Falantes.emplace();
  resultado.Segmentos.emplace();
  auto& falas = *resultado.Segmentos;
  // Labels are used only when asked for and when at least one turn has a non-empty label;
  // otherwise every turn maps to the single unlabeled speaker.
  const bool comRotulos =
      separarFalantes && std::ranges::any_of(r.falas, [](const FalaBruta& s) { return Rotulo(s).has_value(); });
  std::vector<std::optional<std::string>> rotulos;  // o rótulo de cada falante, na ordem de aparição
  // Linear lookup by label, where nullopt is its own key. Example: labels B, A, B, none give F1,
  // F2, F1, F3.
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
  for (const auto& s : r.falas) {
    std::string texto(AparaEspacosUnicode(s.texto));
    // Turns whose text is empty after trimming are dropped, and ids count only kept turns, so they
    // stay consecutive.
    if (texto.empty()) continue;
    Segmento fala;
    fala.ID = "s" + std::to_string(falas.size() + 1);
    fala.FalanteID = falanteDe(comRotulos ? Rotulo(s) : std::nullopt);
    // The start is clamped and never moves back. Example with limit 9.5: raw (3,6) after (5,4)
    // becomes 5-6, and (9,12) becomes 9-9.5.
    fala.Inicio = std::max(prender(*s.inicio), inicioAnterior);
    fala.Fim = std::max(prender(*s.fim), fala.Inicio);
    fala.Texto = std::move(texto);
    inicioAnterior = fala.Inicio;
    falas.push_back(std::move(fala));
  }
  // Guarantees at least one speaker even with no turns.
  if (resultado.Falantes->empty()) falanteDe(std::nullopt);
  // With no turns, every word is discarded.
  if (falas.empty()) return resultado;

  std::vector<double> maxFim(falas.size());
  // A prefix maximum of turn ends, which FalaDaPalavra needs to find a long earlier turn that
  // covers a midpoint.
  for (std::size_t i = 0; i < falas.size(); ++i) maxFim[i] = std::max(falas[i].Fim, i > 0 ? maxFim[i - 1] : 0.0);
  auto colocar = [&](const PalavraBruta& p) {
    std::string texto(AparaEspacosUnicode(p.texto));
    if (texto.empty()) return;
    double inicio = prender(*p.inicio);
    double fim = std::max(prender(*p.fim), inicio);
    auto& fala = falas[FalaDaPalavra(falas, maxFim, (inicio + fim) / 2)];
    // Dentro da fala e sem começar antes do fim da palavra anterior: assim as legendas podem usar os tempos.
    double piso = fala.Palavras.empty() ? fala.Inicio : fala.Palavras.back().Fim;
    // std::clamp needs lo ≤ hi; `piso` is either the turn start or an earlier word end, both ≤
    // fala.Fim. Example: words a 2-3 then b 1-2.5 in a turn [0,4] give b 3-3.
    Palavra w{std::move(texto), std::clamp(inicio, piso, fala.Fim), 0, std::nullopt};
    w.Fim = std::clamp(fim, w.Inicio, fala.Fim);
    // A confidence outside [0,1] is clamped, so 1.5 becomes 1.
    if (Finito(p.confianca)) w.Confianca = std::clamp(*p.confianca, 0.0, 1.0);
    fala.Palavras.push_back(std::move(w));
  };
  // Either way, each word goes to a turn by its midpoint, not by the turn it came in.
  if (soltas) {
    for (const auto& p : r.palavras) colocar(p);
  } else {
    for (const auto& s : r.falas)
      for (const auto& p : s.palavras) colocar(p);
  }
  return resultado;
}

// `falantes` runs in parallel with `palavras`; indexes past its end mean no label.
std::vector<FalaBruta> FalasDasPalavras(const std::vector<PalavraBruta>& palavras,
                                        const std::vector<std::optional<std::string>>& falantes) {
  std::vector<FalaBruta> falas;
  // Starts true so the first word always opens a turn.
  bool fechou = true;
  for (std::size_t i = 0; i < palavras.size(); ++i) {
    const auto& p = palavras[i];
    const auto falante = i < falantes.size() ? falantes[i] : std::nullopt;
    // A pause is measured only when both the word's start and the turn's end are known.
    const bool pausa = !falas.empty() && Finito(p.inicio) && Finito(falas.back().fim) &&
                       *p.inicio - *falas.back().fim > kPausaQueSeparaFalasS;
    if (falas.empty() || fechou || pausa || falas.back().falante != falante) {
      // The new turn takes this word's times, which may be absent.
      falas.push_back(FalaBruta{"", p.inicio, p.fim, falante, {}});
    }
    auto& f = falas.back();
    if (!f.texto.empty()) f.texto += ' ';
    f.texto += p.texto;
    // If the opening word had no start, the first later known start fills it.
    if (!Finito(f.inicio)) f.inicio = p.inicio;
    // The end follows the last word with a known end.
    if (Finito(p.fim)) f.fim = p.fim;
    f.palavras.push_back(p);
    fechou = FechaFrase(p.texto);
  }
  return falas;
}

// Tries each known shape as a separate full parse; the first parse that succeeds, hits the shape's
// key and yields a message or a code wins.
std::optional<ErroDoMotor> LerErroDoMotor(std::string_view corpo) {
  // O leitor confere tipos: "error" e "detail" têm mais de uma forma, e cada forma é uma leitura.
  enum class Forma { ErroObjeto, ErroTexto, DetalheTexto, DetalheLista, Topo };
  // Order matters: the object form of "error" is tried before the string form, and top-level
  // fields come last.
  for (auto forma : {Forma::ErroObjeto, Forma::ErroTexto, Forma::DetalheTexto, Forma::DetalheLista, Forma::Topo}) {
    ErroDoMotor e;
    std::string detalhes;
    std::vector<std::string> msgs;
    bool achou = false;
    auto lido = json::LerJson(corpo, Destino::Objeto([&](std::string_view n) {
      if (MesmoNome(n, "error")) {
        if (forma == Forma::ErroObjeto) {
          achou = true;
          return Destino::Objeto([&](std::string_view m) {
            if (MesmoNome(m, "message")) return Destino::Texto(e.mensagem);
            if (MesmoNome(m, "code")) return Destino::Texto(e.codigo);
            if (MesmoNome(m, "param")) return Destino::Texto(e.parametro);
            return Destino::Ignorar();
          });
        }
        if (forma == Forma::ErroTexto) {
          achou = true;
          return Destino::Texto(e.mensagem);
        }
      }
      if (MesmoNome(n, "detail")) {
        if (forma == Forma::DetalheTexto) {
          achou = true;
          return Destino::Texto(e.mensagem);
        }
        if (forma == Forma::DetalheLista) {
          achou = true;
          return Destino::Lista([&msgs] {
            return Destino::Objeto([&msgs](std::string_view m) {
              return MesmoNome(m, "msg") ? Destino::Texto(msgs.emplace_back()) : Destino::Ignorar();
            });
          });
        }
      }
      // "details" and the code keys do not set `achou`, so a body with only those is not taken as
      // an error.
      if (forma == Forma::Topo) {
        if (MesmoNome(n, "err_msg") || MesmoNome(n, "message")) {
          achou = true;
          return Destino::Texto(e.mensagem);
        }
        if (MesmoNome(n, "details")) return Destino::Texto(detalhes);
        if (MesmoNome(n, "err_code") || MesmoNome(n, "category")) return Destino::Texto(e.codigo);
      }
      return Destino::Ignorar();
    }));
    if (!lido || !achou) continue;
    // Messages from a "detail" list are joined with "; ".
    for (const auto& m : msgs) e.mensagem += (e.mensagem.empty() ? "" : "; ") + m;
    // Details go in parentheses after the message, or become the message when there is none; the
    // test shows "Invalid credentials. (Invalid credentials.)".
    if (!detalhes.empty()) e.mensagem += e.mensagem.empty() ? detalhes : " (" + detalhes + ")";
    // "error": null numa resposta de sucesso não é erro.
    if (e.mensagem.empty() && e.codigo.empty()) continue;
    return e;
  }
  return std::nullopt;
}

Erro ErroNaResposta(const ErroDoMotor& e) {
  // The empty key masks nothing, because TextoDoMotor only masks keys of 4 or more bytes.
  auto texto = TextoDoMotor(e.mensagem, "");
  while (!texto.empty() && texto.back() == '.') texto.pop_back();
  return Erro::Mensagem("O motor de transcrição respondeu com um erro: " + texto + ".");
}

std::string TextoDoMotor(std::string_view texto, std::string_view chave) {
  std::string t;
  // Bytes below 0x20 and DEL become spaces; the unsigned cast keeps UTF-8 bytes of 0x80 and above.
  for (char c : texto) t += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  // Keys shorter than 4 bytes are not masked, so an empty key never matches.
  if (chave.size() >= 4) {
    for (auto p = t.find(chave); p != std::string::npos; p = t.find(chave, p)) t.replace(p, chave.size(), "***");
  }
  t = std::string(AparaEspacosUnicode(t));
  // The length is counted in bytes, not characters.
  if (t.size() <= kMaiorTextoDoMotor) return t;
  std::size_t corte = kMaiorTextoDoMotor;
  while (corte > 0 && (static_cast<unsigned char>(t[corte]) & 0xC0) == 0x80) --corte;
  return t.substr(0, corte) + "…";
}

}  // namespace verbeta::referencia
