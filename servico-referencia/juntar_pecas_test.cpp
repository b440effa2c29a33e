// Testes da junção das peças (falantes casados na sobreposição) e do reconhecimento do formato do áudio.
#include <gtest/gtest.h>

#include <algorithm>

#include "servico-referencia/formato_audio.h"
#include "servico-referencia/juntar_pecas.h"
#include "servico-referencia/transcricao.h"

namespace verbeta::referencia {
namespace {

Segmento Fala(std::string id, std::string falante, double inicio, double fim, std::vector<Palavra> palavras = {}) {
  return Segmento{std::move(id), std::move(falante), inicio, fim, "texto", std::move(palavras), false};
}

TEST(JuntarPecas, TemposDeslocadosIdsEmOrdemENuncaFalantesUnidosPeloRotulo) {
  ResultadoTranscricao a{std::vector<Falante>{{"A", "Falante 1", ""}, {"B", "Falante 2", "F2"}},
                         std::vector<Segmento>{Fala("x", "A", 0.5, 2, {{"oi", 0.5, 0.9, 0.8}}), Fala("y", "B", 3, 4)}};
  // A segunda peça não se sobrepõe à primeira: o "Falante 1" dela é outra voz até que se prove o contrário.
  ResultadoTranscricao b{std::vector<Falante>{{"A", "Falante 1", ""}, {"C", "Falante 2", ""}},
                         std::vector<Segmento>{Fala("1", "C", 0.2, 1), Fala("2", "A", 1.5, 3, {{"sim", 1.5, 2, {}}})}};
  auto junto = JuntarPecas({{0, 100.25, a}, {100.25, 200, b}}, true);

  EXPECT_EQ(junto.Falantes, (std::vector<Falante>{{"F1", "Falante 1", ""}, {"F2", "Falante 2", "F2"},
                                                  {"F3", "Falante 3", ""}, {"F4", "Falante 4", ""}}));
  ASSERT_EQ(junto.Segmentos->size(), 4u);
  const auto& s = *junto.Segmentos;
  EXPECT_EQ(s[0], Fala("s1", "F1", 0.5, 2, {{"oi", 0.5, 0.9, 0.8}}));
  EXPECT_EQ(s[1], Fala("s2", "F2", 3, 4));
  EXPECT_EQ(s[2], Fala("s3", "F3", 100.45, 101.25));
  EXPECT_EQ(s[3], Fala("s4", "F4", 101.75, 103.25, {{"sim", 101.75, 102.25, {}}}));

  // Sem separar falantes, tudo é de um falante só.
  auto um = JuntarPecas({{0, 100.25, a}, {100.25, 200, b}}, false);
  EXPECT_EQ(um.Falantes, (std::vector<Falante>{{"F1", "Falante 1", ""}}));
  for (const auto& fala : *um.Segmentos) EXPECT_EQ(fala.FalanteID, "F1");
}

// Três peças de 0–100, 70–200 e 170–300 (sobreposição de 30 s): cada peça rotula as vozes na ordem em que as
// ouve. As vozes casam pelo tempo que dividem na sobreposição; a fala da sobreposição fica uma vez só.
TEST(JuntarPecas, SobreposicaoCasaAsVozesPeloTempoComumEGuardaCadaFalaUmaVez) {
  auto peca = [](std::vector<Segmento> falas) {
    std::vector<Falante> falantes;
    for (const auto& f : falas)
      if (std::ranges::find(falantes, f.FalanteID, &Falante::ID) == falantes.end())
        falantes.push_back({f.FalanteID, "Falante " + std::to_string(falantes.size() + 1), ""});
    return ResultadoTranscricao{falantes, falas};
  };
  // Vozes: juíza (J), promotor (P), defesa (D), testemunha (T, só no fim).
  auto p1 = peca({Fala("a", "A", 0, 40), Fala("b", "B", 41, 75), Fala("c", "C", 76, 85), Fala("d", "A", 86, 99)});
  // Relativo a 70: P 70–75 (ouvida pela metade), D 76–85, J 86–99, P 100–150, D 151–185, J 186–199.
  auto p2 = peca({Fala("a", "A", 0, 5), Fala("b", "B", 6, 15), Fala("c", "C", 16, 29), Fala("d", "A", 30, 80),
                  Fala("e", "B", 81, 115), Fala("f", "C", 116, 129)});
  // Relativo a 170: D 170–185, J 186–199, T 200–260 (nova, em nenhuma sobreposição), J 261–299.
  auto p3 = peca({Fala("a", "B", 0, 15), Fala("b", "A", 16, 29), Fala("c", "C", 30, 90), Fala("d", "A", 91, 129)});
  auto junto = JuntarPecas({{0, 100, p1}, {70, 200, p2}, {170, 300, p3}}, true);

  std::vector<std::pair<double, std::string>> falas;
  for (const auto& f : *junto.Segmentos) falas.emplace_back(f.Inicio, f.FalanteID);
  EXPECT_EQ(falas, (std::vector<std::pair<double, std::string>>{
                       {0, "F1"}, {41, "F2"}, {76, "F3"}, {86, "F1"},  // J P D J
                       {100, "F2"}, {151, "F3"}, {186, "F1"},         // P D J
                       {200, "F4"}, {261, "F1"}}));                   // T (nova) J
  EXPECT_EQ(junto.Falantes->size(), 4u);
  EXPECT_EQ(junto.Falantes->back().Nome, "Falante 4");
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
    auto junto = JuntarPecas({{0, 10, um}, {10, 20, dois}}, true);
    ASSERT_EQ(junto.Segmentos->size(), 2u);
    EXPECT_DOUBLE_EQ((*junto.Segmentos)[1].Inicio, c.inicio);
    EXPECT_DOUBLE_EQ((*junto.Segmentos)[1].Fim, c.fim);
  }
  // Uma fala que volta no tempo dentro da mesma peça não passa para antes da anterior.
  ResultadoTranscricao r{std::vector<Falante>{{"A", "Falante 1", ""}},
                         std::vector<Segmento>{Fala("a", "A", 5, 6), Fala("b", "A", 4, 7)}};
  auto junto = JuntarPecas({{0, 10, r}}, true);
  EXPECT_EQ((*junto.Segmentos)[1].Inicio, 5);
  EXPECT_EQ((*junto.Segmentos)[1].Fim, 7);
}

TEST(JuntarPecas, UmaPecaDoRoteiroFicaComoEstava) {
  for (auto opcoes : {Opcoes{.DuracaoS = 23}, Opcoes{.SepararFalantes = true, .Vocabulario = {"Verbeta"}, .DuracaoS = 61},
                      Opcoes{.NumeroFalantes = 5, .DuracaoS = 7}}) {
    auto r = Transcrever(opcoes, 4000);
    EXPECT_EQ(JuntarPecas({{0, opcoes.DuracaoS, r}}, true), r);
  }
  auto vazio = JuntarPecas({}, true);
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
