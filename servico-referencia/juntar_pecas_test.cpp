// Testes da junção das peças e do reconhecimento do formato do áudio.
#include <gtest/gtest.h>

#include "servico-referencia/formato_audio.h"
#include "servico-referencia/juntar_pecas.h"
#include "servico-referencia/transcricao.h"

namespace verbeta::referencia {
namespace {

Segmento Fala(std::string id, std::string falante, double inicio, double fim, std::vector<Palavra> palavras = {}) {
  return Segmento{std::move(id), std::move(falante), inicio, fim, "texto", std::move(palavras), false};
}

TEST(JuntarPecas, TemposDeslocadosIdsEmOrdemEFalantesUnidosPeloNome) {
  ResultadoTranscricao a{std::vector<Falante>{{"A", "Falante 1", ""}, {"B", "Falante 2", "F2"}},
                         std::vector<Segmento>{Fala("x", "A", 0.5, 2, {{"oi", 0.5, 0.9, 0.8}}), Fala("y", "B", 3, 4)}};
  // Na segunda peça o motor chamou de "A" quem era "Falante 2", e há um falante novo.
  ResultadoTranscricao b{std::vector<Falante>{{"A", "Falante 2", ""}, {"C", "Falante 3", ""}},
                         std::vector<Segmento>{Fala("1", "C", 0.2, 1), Fala("2", "A", 1.5, 3, {{"sim", 1.5, 2, {}}})}};
  auto junto = JuntarPecas({{0, a}, {100.25, b}});

  EXPECT_EQ(junto.Falantes, (std::vector<Falante>{{"F1", "Falante 1", ""}, {"F2", "Falante 2", "F2"}, {"F3", "Falante 3", ""}}));
  ASSERT_EQ(junto.Segmentos->size(), 4u);
  const auto& s = *junto.Segmentos;
  EXPECT_EQ(s[0], Fala("s1", "F1", 0.5, 2, {{"oi", 0.5, 0.9, 0.8}}));
  EXPECT_EQ(s[1], Fala("s2", "F2", 3, 4));
  EXPECT_EQ(s[2], Fala("s3", "F3", 100.45, 101.25));
  EXPECT_EQ(s[3], Fala("s4", "F2", 101.75, 103.25, {{"sim", 101.75, 102.25, {}}}));
}

TEST(JuntarPecas, TemposImprecisosNasBordasFicamEmOrdem) {
  struct Caso {
    const char* nome;
    Segmento fala;     // na segunda peça, que começa em 10 s; a primeira termina com uma fala em 9–9,8 s
    double inicio, fim;
  } casos[] = {
      {"antes do começo da peça", Fala("a", "A", -0.3, 1), 10, 11},
      {"fim antes do início", Fala("a", "A", 2, 1.5), 12, 12},
      {"normal", Fala("a", "A", 0.1, 0.4), 10.1, 10.4},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ResultadoTranscricao um{std::vector<Falante>{{"A", "Falante 1", ""}}, std::vector<Segmento>{Fala("a", "A", 9, 9.8)}};
    ResultadoTranscricao dois{std::vector<Falante>{{"A", "Falante 1", ""}}, std::vector<Segmento>{c.fala}};
    auto junto = JuntarPecas({{0, um}, {10, dois}});
    ASSERT_EQ(junto.Segmentos->size(), 2u);
    EXPECT_DOUBLE_EQ((*junto.Segmentos)[1].Inicio, c.inicio);
    EXPECT_DOUBLE_EQ((*junto.Segmentos)[1].Fim, c.fim);
  }
  // Uma fala que volta no tempo dentro da mesma peça não passa para antes da anterior.
  ResultadoTranscricao r{std::vector<Falante>{{"A", "Falante 1", ""}},
                         std::vector<Segmento>{Fala("a", "A", 5, 6), Fala("b", "A", 4, 7)}};
  auto junto = JuntarPecas({{0, r}});
  EXPECT_EQ((*junto.Segmentos)[1].Inicio, 5);
  EXPECT_EQ((*junto.Segmentos)[1].Fim, 7);
}

TEST(JuntarPecas, UmaPecaDoRoteiroFicaComoEstava) {
  for (auto opcoes : {Opcoes{.DuracaoS = 23}, Opcoes{.SepararFalantes = true, .Vocabulario = {"Verbeta"}, .DuracaoS = 61},
                      Opcoes{.NumeroFalantes = 5, .DuracaoS = 7}}) {
    auto r = Transcrever(opcoes, 4000);
    EXPECT_EQ(JuntarPecas({{0, r}}), r);
  }
  auto vazio = JuntarPecas({});
  EXPECT_TRUE(vazio.Falantes && vazio.Falantes->empty());
  EXPECT_TRUE(vazio.Segmentos && vazio.Segmentos->empty());
}

TEST(FormatoAudio, PelasAssinaturas) {
  using namespace std::string_literals;
  struct Caso {
    std::string inicio;
    FormatoAudio formato;
  } casos[] = {
      {"OggS\0\2\0\0\0\0\0\0\0\0\0\0"s, {".ogg", "audio/ogg"}},
      {"\0\0\0\x1c" "ftypM4A \0\0\0\0"s, {".m4a", "audio/mp4"}},
      {"RIFF\x24\0\0\0WAVEfmt "s, {".wav", "audio/wav"}},
      {"fLaC\0\0\0\x22"s, {".flac", "audio/flac"}},
      {"\x1a\x45\xdf\xa3\x9f"s, {".webm", "audio/webm"}},
      {"ID3\4\0\0"s, {".mp3", "audio/mpeg"}},
      {"\xff\xfb\x90\x64"s, {".mp3", "audio/mpeg"}},
      {"\xff\xf1\x50\x80"s, {".aac", "audio/aac"}},
      {"Ogg"s, {"", "application/octet-stream"}},
      {""s, {"", "application/octet-stream"}},
      {"<html>"s, {"", "application/octet-stream"}},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatoDoAudio(c.inicio), c.formato) << c.inicio;
}

}  // namespace
}  // namespace verbeta::referencia
