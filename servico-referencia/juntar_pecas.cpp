// A junção das respostas das peças: deslocamento dos tempos, ids em ordem e falantes casados na sobreposição.
#include "servico-referencia/juntar_pecas.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace verbeta::referencia {

namespace {

struct FalaAbsoluta {
  double inicio, fim;
  std::string rotulo;  // o id do falante na resposta da peça
};

std::vector<FalaAbsoluta> FalasAbsolutas(const RespostaPeca& p) {
  std::vector<FalaAbsoluta> r;
  if (!p.resultado.Segmentos) return r;
  for (const auto& s : *p.resultado.Segmentos) r.push_back({p.inicioS + s.Inicio, p.inicioS + s.Fim, s.FalanteID});
  return r;
}

// Rótulo da peça atual → falante junto, pelo tempo de fala dividido em [de, ate] com a peça anterior.
std::map<std::string, std::string> CasarRotulos(const std::vector<FalaAbsoluta>& anteriores,
                                                const std::map<std::string, std::string>& juntoDoAnterior,
                                                const std::vector<FalaAbsoluta>& atuais, double de, double ate) {
  std::map<std::pair<std::string, std::string>, double> comum;  // (falante junto, rótulo atual) → segundos
  for (const auto& a : anteriores) {
    auto j = juntoDoAnterior.find(a.rotulo);
    if (j == juntoDoAnterior.end() || a.fim <= de || a.inicio >= ate) continue;
    for (const auto& b : atuais) {
      const double t = std::min({a.fim, b.fim, ate}) - std::max({a.inicio, b.inicio, de});
      if (t > 0) comum[{j->second, b.rotulo}] += t;
    }
  }
  std::vector<std::tuple<double, std::string, std::string>> pares;
  for (const auto& [par, t] : comum) pares.emplace_back(t, par.first, par.second);
  // O que mais divide primeiro; empates na ordem dos nomes, para o resultado não depender de nada mais.
  std::ranges::sort(pares, [](const auto& x, const auto& y) {
    if (std::get<0>(x) != std::get<0>(y)) return std::get<0>(x) > std::get<0>(y);
    return std::tie(std::get<1>(x), std::get<2>(x)) < std::tie(std::get<1>(y), std::get<2>(y));
  });
  std::map<std::string, std::string> casados;
  std::set<std::string> usados;
  for (const auto& [t, junto, rotulo] : pares) {
    if (t < kFalaComumMinimaS || casados.contains(rotulo) || usados.contains(junto)) continue;
    casados[rotulo] = junto;
    usados.insert(junto);
  }
  return casados;
}

}  // namespace

ResultadoTranscricao JuntarPecas(const std::vector<RespostaPeca>& pecas, bool separarFalantes) {
  ResultadoTranscricao junto;
  junto.Falantes.emplace();
  junto.Segmentos.emplace();
  std::set<std::string> nomes;
  auto novoFalante = [&](std::string nome, std::string sigla) {
    if (nome.empty() || nomes.contains(nome)) {
      for (std::size_t n = junto.Falantes->size() + 1;; ++n) {
        nome = "Falante " + std::to_string(n);
        if (!nomes.contains(nome)) break;
      }
    }
    nomes.insert(nome);
    auto id = "F" + std::to_string(junto.Falantes->size() + 1);
    junto.Falantes->push_back(Falante{id, std::move(nome), std::move(sigla)});
    return id;
  };
  if (!separarFalantes) novoFalante("Falante 1", "");

  double ultimoInicio = 0;
  std::vector<FalaAbsoluta> anteriores;
  std::map<std::string, std::string> juntoDoAnterior;
  std::optional<double> fimAnterior;  // o fim da peça anterior, quando a atual começa antes dele
  for (std::size_t k = 0; k < pecas.size(); ++k) {
    const auto& peca = pecas[k];
    auto atuais = FalasAbsolutas(peca);
    std::map<std::string, std::string> juntoDaPeca;  // rótulo → falante junto
    if (separarFalantes) {
      if (k == 0 && peca.resultado.Falantes) {
        // A primeira peça dá os primeiros falantes como vieram, com nome e sigla.
        for (const auto& f : *peca.resultado.Falantes)
          if (!juntoDaPeca.contains(f.ID)) juntoDaPeca[f.ID] = novoFalante(f.Nome, f.Sigla);
      } else if (fimAnterior) {
        juntoDaPeca = CasarRotulos(anteriores, juntoDoAnterior, atuais, peca.inicioS, *fimAnterior);
      }
    }
    auto falanteDe = [&](const std::string& rotulo) -> std::string {
      if (!separarFalantes) return "F1";
      auto it = juntoDaPeca.find(rotulo);
      if (it != juntoDaPeca.end()) return it->second;
      std::string nome;
      if (peca.resultado.Falantes) {
        auto f = std::ranges::find(*peca.resultado.Falantes, rotulo, &Falante::ID);
        if (f != peca.resultado.Falantes->end() && k == 0) nome = f->Nome;
      }
      return juntoDaPeca[rotulo] = novoFalante(nome, "");
    };

    if (peca.resultado.Segmentos) {
      for (const auto& s : *peca.resultado.Segmentos) {
        // Da sobreposição fica o que a peça anterior ouviu: ela acaba no corte.
        const double meio = peca.inicioS + (s.Inicio + s.Fim) / 2;
        if (fimAnterior && meio < *fimAnterior) continue;
        Segmento novo = s;
        novo.ID = "s" + std::to_string(junto.Segmentos->size() + 1);
        novo.FalanteID = falanteDe(s.FalanteID);
        novo.Inicio = std::max({peca.inicioS + s.Inicio, peca.inicioS, ultimoInicio});
        novo.Fim = std::max(peca.inicioS + s.Fim, novo.Inicio);
        ultimoInicio = novo.Inicio;
        for (auto& p : novo.Palavras) {
          p.Inicio = std::max(peca.inicioS + p.Inicio, peca.inicioS);
          p.Fim = std::max(peca.inicioS + p.Fim, p.Inicio);
        }
        junto.Segmentos->push_back(std::move(novo));
      }
    }
    anteriores = std::move(atuais);
    juntoDoAnterior = std::move(juntoDaPeca);
    fimAnterior.reset();
    if (k + 1 < pecas.size() && peca.fimS > peca.inicioS && pecas[k + 1].inicioS < peca.fimS) fimAnterior = peca.fimS;
  }
  return junto;
}

}  // namespace verbeta::referencia
