// Geração das falas, dos falantes e dos tempos de cada palavra.
#include "servico-referencia/transcricao.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace verbeta::referencia {

namespace {

// Segment i uses phrase i mod 8, so texts repeat every eight segments; each phrase ends in one
// ASCII punctuation byte, which the vocabulary step removes with pop_back.
constexpr const char* kFrases[] = {
    "Bom dia a todos e obrigado pela presença.",
    "Vamos começar pela apresentação de cada um.",
    "Eu gostaria de esclarecer um ponto importante.",
    "Isso aconteceu no começo do ano passado.",
    "Não me lembro exatamente do horário.",
    "Pode repetir a pergunta, por favor?",
    "Sim, confirmo tudo o que foi dito.",
    "Passamos então para o próximo assunto.",
};

// Splits only on single spaces and skips empty pieces from repeated or edge spaces; punctuation
// stays attached to its word.
std::vector<std::string> Palavras(const std::string& texto) {
  std::vector<std::string> palavras;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t fim = texto.find(' ', i);
    if (fim == std::string::npos) fim = texto.size();
    if (fim > i) palavras.push_back(texto.substr(i, fim - i));
    i = fim + 1;
  }
  return palavras;
}

}  // namespace

double DuracaoDoAudio(const Opcoes& opcoes, std::int64_t bytes) {
  if (std::isfinite(opcoes.DuracaoS) && opcoes.DuracaoS > 0) return opcoes.DuracaoS;
  // Falls back to bytes / 4000 seconds (32 kbit/s); zero or negative sizes count as 1 byte, giving
  // 0.00025 s.
  return static_cast<double>(std::max<std::int64_t>(bytes, 1)) / 4000.0;
}

ResultadoTranscricao Transcrever(const Opcoes& opcoes, std::int64_t bytes) {
  const double duracao = DuracaoDoAudio(opcoes, bytes);
  std::int64_t falantes = opcoes.NumeroFalantes ? *opcoes.NumeroFalantes : (opcoes.SepararFalantes ? 2 : 1);
  falantes = std::clamp<std::int64_t>(falantes, 1, 100);
  // ceil of duration over 5 s, clamped to 1..kMaximoFalas: for 12 s this gives 3 segments starting
  // at 0, 5 and 10, with the last one cut at 12.
  auto falas = static_cast<std::int64_t>(std::ceil(duracao / kDuracaoFala));
  falas = std::clamp<std::int64_t>(falas, 1, kMaximoFalas);

  ResultadoTranscricao r;
  r.Falantes.emplace();
  for (std::int64_t f = 1; f <= falantes; ++f)
    r.Falantes->push_back(Falante{"F" + std::to_string(f), "Falante " + std::to_string(f), ""});

  r.Segmentos.emplace();
  r.Segmentos->reserve(static_cast<std::size_t>(falas));
  constexpr auto kTotalFrases = static_cast<std::int64_t>(std::size(kFrases));
  for (std::int64_t i = 0; i < falas; ++i) {
    Segmento s;
    s.ID = "s" + std::to_string(i + 1);
    s.FalanteID = "F" + std::to_string(i % falantes + 1);
    s.Inicio = static_cast<double>(i) * kDuracaoFala;
    s.Fim = std::min(duracao, s.Inicio + kDuracaoFala);
    if (s.Fim < s.Inicio) s.Fim = s.Inicio;
    s.Texto = kFrases[i % kTotalFrases];
    // The word is vocabulary entry i mod its size, and it always ends with ".", so a question
    // loses its "?".
    if (!opcoes.Vocabulario.empty()) {
      s.Texto.pop_back();  // tira o ponto final para pôr a palavra esperada antes dele
      s.Texto += " " + opcoes.Vocabulario[static_cast<std::size_t>(i) % opcoes.Vocabulario.size()] + ".";
    }
    auto palavras = Palavras(s.Texto);
    // Words split the segment evenly: a 2 s segment with 8 words gives 0.25 s per word.
    const double passo = (s.Fim - s.Inicio) / static_cast<double>(palavras.size());
    for (std::size_t k = 0; k < palavras.size(); ++k) {
      double inicio = s.Inicio + passo * static_cast<double>(k);
      // Confidence cycles through 0.80, 0.82, ... 0.98 by (i + k) mod 10.
      double confianca = 0.8 + 0.02 * static_cast<double>((static_cast<std::size_t>(i) + k) % 10);
      s.Palavras.push_back(Palavra{palavras[k], inicio, inicio + passo, confianca});
    }
    r.Segmentos->push_back(std::move(s));
  }
  return r;
}

}  // namespace verbeta::referencia
