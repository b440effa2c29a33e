// Testes da transcrição determinística: falas a cada 5 s, falantes, vocabulário, tempos das palavras e validade.
#include "servico-referencia/transcricao.h"

#include <gtest/gtest.h>

#include "nucleo/documento/validacao.h"

namespace verbeta::referencia {
namespace {

TEST(Transcricao, FalasFalantesEPalavrasDaLinhaDoTempo) {
  // 12 s with separation gives 2 speakers and 3 segments alternating F1, F2, F1; vocabulary words
  // are used in order.
  Opcoes o{.SepararFalantes = true, .Vocabulario = {"Verbeta", "perícia"}, .DuracaoS = 12};
  auto r = Transcrever(o, 999);
  // The same inputs must give an identical result.
  EXPECT_EQ(r, Transcrever(o, 999));
  ASSERT_EQ(r.Falantes->size(), 2u);
  ASSERT_EQ(r.Segmentos->size(), 3u);
  const auto& s = *r.Segmentos;
  EXPECT_EQ(s[0].FalanteID, "F1");
  EXPECT_EQ(s[1].FalanteID, "F2");
  EXPECT_EQ(s[2].FalanteID, "F1");
  EXPECT_EQ(s[2].Inicio, 10);
  EXPECT_EQ(s[2].Fim, 12);
  EXPECT_TRUE(s[0].Texto.ends_with(" Verbeta."));
  EXPECT_TRUE(s[1].Texto.ends_with(" perícia."));
  for (const auto& seg : s) {
    ASSERT_FALSE(seg.Palavras.empty());
    EXPECT_EQ(seg.Palavras.front().Inicio, seg.Inicio);
    // The last word's end is computed as start + step*k + step, so it can differ from Fim by
    // rounding.
    EXPECT_NEAR(seg.Palavras.back().Fim, seg.Fim, 1e-9);
    for (std::size_t i = 1; i < seg.Palavras.size(); ++i) EXPECT_GE(seg.Palavras[i].Inicio, seg.Palavras[i - 1].Inicio);
  }

  // O documento montado com o resultado passa na validação.
  Documento d;
  d.Versao = 1;
  d.ID = "doc";
  d.Titulo = "T";
  d.Modelo = "juridico";
  d.Idioma = "pt-BR";
  // The media duration of 12 s matches the DuracaoS used above, so the segments fit inside the
  // media.
  d.Midia = {"a.ogg", 12, std::string(64, 'a')};
  d.Falantes = r.Falantes;
  d.Segmentos = r.Segmentos;
  EXPECT_TRUE(ValidarDocumento(d));
}

TEST(Transcricao, DuracaoPeloTamanhoNumeroDeFalantesEMaximoDeFalas) {
  // 40000 / 4000 = 10 s; a NaN DuracaoS falls back to 8000 / 4000 = 2 s; 10 s gives 2 segments.
  EXPECT_EQ(DuracaoDoAudio(Opcoes{}, 40000), 10);
  EXPECT_EQ(DuracaoDoAudio(Opcoes{.DuracaoS = std::numeric_limits<double>::quiet_NaN()}, 8000), 2);
  EXPECT_EQ(Transcrever(Opcoes{}, 40000).Segmentos->size(), 2u);
  EXPECT_EQ(Transcrever(Opcoes{.NumeroFalantes = 3}, 1).Falantes->size(), 3u);
  EXPECT_EQ(Transcrever(Opcoes{.SepararFalantes = false}, 1).Falantes->size(), 1u);
  // 1e12 s would give 2e11 segments, so the count is capped at kMaximoFalas.
  EXPECT_EQ(Transcrever(Opcoes{.DuracaoS = 1e12}, 1).Segmentos->size(), static_cast<std::size_t>(kMaximoFalas));
}

}  // namespace
}  // namespace verbeta::referencia
