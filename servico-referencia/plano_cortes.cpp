// As janelas de corte, a escolha do momento mais quieto de cada uma e a leitura do silencedetect.
#include "servico-referencia/plano_cortes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

namespace verbeta::referencia {

namespace {

// O número logo depois de `marca` na linha, se houver.
std::optional<double> NumeroApos(std::string_view linha, std::string_view marca) {
  auto p = linha.find(marca);
  if (p == std::string_view::npos) return std::nullopt;
  std::string_view resto = linha.substr(p + marca.size());
  while (!resto.empty() && resto.front() == ' ') resto.remove_prefix(1);
  double v = 0;
  auto [fim, ec] = std::from_chars(resto.data(), resto.data() + resto.size(), v);
  if (ec != std::errc() || fim == resto.data() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

bool PrecisaCortar(double duracaoS, std::int64_t bytes, std::int64_t limiteBytes, double limiteS) {
  return bytes > limiteBytes || (limiteS > 0 && duracaoS > limiteS);
}

Resultado<std::vector<JanelaCorte>> JanelasDeCorte(double duracaoS, std::int64_t bytes, std::int64_t limiteBytes,
                                                   double margem, double limiteS, double sobreposicaoS) {
  if (!std::isfinite(duracaoS) || duracaoS <= 0 || bytes <= 0 || limiteBytes <= 0 || !(margem > 0) ||
      !std::isfinite(limiteS) || limiteS < 0 || !std::isfinite(sobreposicaoS) || sobreposicaoS < 0)
    return Falha("Não foi possível medir o áudio para dividi-lo em partes.");
  std::vector<JanelaCorte> janelas;
  if (!PrecisaCortar(duracaoS, bytes, limiteBytes, limiteS)) return janelas;
  const double porSegundo = static_cast<double>(bytes) / duracaoS;
  double maiorPeca = static_cast<double>(limiteBytes) * margem / porSegundo;
  if (limiteS > 0) maiorPeca = std::min(maiorPeca, limiteS);
  // A parte própria de cada peça: o resto é o trecho que ela repete da anterior.
  const double propria = maiorPeca - sobreposicaoS;
  const double janela = std::min(kJanelaCorteS, propria / 2);
  const double passoMaximo = propria - janela;
  if (passoMaximo < 1.0) return Falha("O limite do motor é pequeno demais para dividir este áudio em partes.");
  // Peças iguais: o menor número de passos que não passa do passo máximo. Com passos curtos a janela
  // também encolhe, para que um corte nunca recue até o anterior.
  const auto pecas = static_cast<std::int64_t>(std::ceil(duracaoS / passoMaximo));
  const double passo = duracaoS / static_cast<double>(pecas);
  const double largura = std::min(janela, passo / 2);
  // O começo de uma peça (o corte menos a sobreposição) tem de ficar depois do corte anterior.
  if (sobreposicaoS > 0 && passo - largura <= sobreposicaoS)
    return Falha("O limite do motor é pequeno demais para dividir este áudio em partes que se sobreponham.");
  for (std::int64_t k = 1; k < pecas; ++k) {
    const double fronteira = passo * static_cast<double>(k);
    janelas.push_back(JanelaCorte{fronteira - largura, fronteira});
  }
  return janelas;
}

std::vector<double> PlanejarCortes(const std::vector<JanelaCorte>& janelas, const std::vector<Silencio>& silencios) {
  std::vector<double> cortes;
  cortes.reserve(janelas.size());
  for (const auto& j : janelas) {
    double melhor = -1, corte = j.fronteiraS;
    for (const auto& s : silencios) {
      const double inicio = std::max(s.inicioS, j.inicioS), fim = std::min(s.fimS, j.fronteiraS);
      const double trecho = fim - inicio;
      if (trecho <= 0) continue;
      if (trecho > melhor || (trecho == melhor && inicio + trecho / 2 > corte)) {
        melhor = trecho;
        corte = inicio + trecho / 2;
      }
    }
    cortes.push_back(corte);
  }
  return cortes;
}

std::vector<Silencio> LerSilencios(std::string_view registro, double fimS) {
  std::vector<Silencio> silencios;
  std::map<std::string_view, double> abertos;  // instância do filtro → começo do silêncio em aberto
  std::size_t i = 0;
  while (i < registro.size()) {
    std::size_t fim = std::min(registro.find_first_of("\r\n", i), registro.size());
    std::string_view linha = registro.substr(i, fim - i);
    i = fim + 1;
    std::string_view instancia;
    if (auto a = linha.find("[silencedetect @ "); a != std::string_view::npos) {
      auto b = linha.find(']', a);
      if (b != std::string_view::npos) instancia = linha.substr(a, b - a);
    }
    if (auto inicio = NumeroApos(linha, "silence_start:")) {
      abertos[instancia] = std::max(0.0, *inicio);
    } else if (auto termino = NumeroApos(linha, "silence_end:")) {
      auto it = abertos.find(instancia);
      if (it == abertos.end()) continue;
      silencios.push_back(Silencio{it->second, *termino});
      abertos.erase(it);
    }
  }
  for (const auto& [_, inicio] : abertos)
    if (inicio < fimS) silencios.push_back(Silencio{inicio, fimS});
  return silencios;
}

}  // namespace verbeta::referencia
