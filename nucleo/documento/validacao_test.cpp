// Testes de ValidarNovo e ValidarDocumento: limites, mensagens e a ordem em que as regras decidem.
#include "nucleo/documento/validacao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "testes/suporte/documentos.h"

namespace verbeta {
namespace {

// These are the exact texts returned by validacao.cpp; the tests compare them character for
// character.
constexpr const char* kConfira = "Confira o título, o modelo e os dados do trabalho.";
constexpr const char* kFalantes = "Informe de 1 a 100 falantes.";
constexpr const char* kCabecalho = "Documento inválido ou de uma versão incompatível.";
constexpr const char* kFalantesInv = "Falantes inválidos no resultado.";
constexpr const char* kFalasInv = "Falas inválidas no resultado.";

// Success becomes an empty string, so a case that expects "" expects validation to pass.
std::string Mensagem(const Resultado<void>& r) { return r ? "" : r.error().texto(); }

// The baseline passes every rule, and each case changes only one or two fields of it.
NovoTrabalho NovoValido() { return NovoTrabalho{"Entrevista", "academico", std::nullopt, std::nullopt, true, 2}; }

TEST(ValidarNovo, LimitesDeTituloModeloVocabularioMetadadosEFalantes) {
  struct Caso {
    const char* nome;
    std::function<void(NovoTrabalho&)> mudar;
    const char* esperado;
  } casos[] = {
      {"válido", [](NovoTrabalho&) {}, ""},
      {"título de 800 bytes", [](NovoTrabalho& n) { n.Titulo = std::string(800, 'a'); }, ""},
      {"título de 801 bytes", [](NovoTrabalho& n) { n.Titulo = std::string(801, 'a'); }, kConfira},
      {"400 letras de dois bytes", [](NovoTrabalho& n) {
         // 400 copies of "é" at two bytes each make 800 bytes, exactly the limit, so the limit
         // counts bytes and not characters.
         n.Titulo.clear();
         for (int i = 0; i < 400; ++i) n.Titulo += "é";
       }, ""},
      {"título só de espaços", [](NovoTrabalho& n) { n.Titulo = " \t\xC2\xA0 "; }, kConfira},
      {"modelo com maiúscula", [](NovoTrabalho& n) { n.Modelo = "Juridico"; }, kConfira},
      {"1000 palavras", [](NovoTrabalho& n) { n.Vocabulario = std::vector<std::string>(1000, "x"); }, ""},
      {"1001 palavras", [](NovoTrabalho& n) { n.Vocabulario = std::vector<std::string>(1001, "x"); }, kConfira},
      {"20 metadados", [](NovoTrabalho& n) {
         // emplace creates the map first; keys "0" to "19" give 20 distinct entries, which is the
         // limit.
         n.Metadados.emplace();
         for (int i = 0; i < 20; ++i) (*n.Metadados)[std::to_string(i)] = "v";
       }, ""},
      {"21 metadados", [](NovoTrabalho& n) {
         // 21 distinct keys is one over the limit of 20.
         n.Metadados.emplace();
         for (int i = 0; i < 21; ++i) (*n.Metadados)[std::to_string(i)] = "v";
       }, kConfira},
      {"0 falantes", [](NovoTrabalho& n) { n.NumeroFalantes = 0; }, kFalantes},
      {"101 falantes", [](NovoTrabalho& n) { n.NumeroFalantes = 101; }, kFalantes},
      {"1 falante", [](NovoTrabalho& n) { n.NumeroFalantes = 1; }, ""},
      {"100 falantes", [](NovoTrabalho& n) { n.NumeroFalantes = 100; }, ""},
      {"sem número", [](NovoTrabalho& n) { n.NumeroFalantes.reset(); }, ""},
      {"título ruim vence falantes", [](NovoTrabalho& n) { n.Titulo = ""; n.NumeroFalantes = 0; }, kConfira},
  };
  // Each case starts from a fresh copy, so the changes from one case never carry into the next.
  for (const auto& c : casos) {
    NovoTrabalho n = NovoValido();
    c.mudar(n);
    EXPECT_EQ(Mensagem(ValidarNovo(n)), c.esperado) << c.nome;
  }
}

TEST(ValidarDocumento, CabecalhoFalantesEFalas) {
  // The lambdas capture nan and inf by value because they are local constants.
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  // Non-hex SHA, a 5000-word vocabulary, a one-space name and out-of-order words all pass:
  // ValidarDocumento checks only the hash length and never inspects vocabulary or words.
  struct Caso {
    const char* nome;
    std::function<void(Documento&)> mudar;
    const char* esperado;
  } casos[] = {
      {"válido", [](Documento&) {}, ""},
      {"vocabulário enorme", [](Documento& d) { d.Vocabulario = std::vector<std::string>(5000, "x"); }, ""},
      {"listas vazias", [](Documento& d) { d.Falantes.reset(); d.Segmentos.reset(); }, ""},
      {"idioma minúsculo", [](Documento& d) { d.Idioma = "pt-br"; }, kCabecalho},
      {"versão 2", [](Documento& d) { d.Versao = 2; }, kCabecalho},
      {"id de 101", [](Documento& d) { d.ID = std::string(101, 'a'); }, kCabecalho},
      {"id com ponto", [](Documento& d) { d.ID = "a.b"; }, kCabecalho},
      {"id com quebra final", [](Documento& d) { d.ID = "abc\n"; }, kCabecalho},
      {"título vazio", [](Documento& d) { d.Titulo = "  "; }, kCabecalho},
      {"modelo", [](Documento& d) { d.Modelo = "Academico"; }, kCabecalho},
      {"duração 0", [](Documento& d) { d.Midia.DuracaoS = 0; }, kCabecalho},
      {"duração negativa", [](Documento& d) { d.Midia.DuracaoS = -1; }, kCabecalho},
      {"duração NaN", [nan](Documento& d) { d.Midia.DuracaoS = nan; }, kCabecalho},
      {"duração infinita", [inf](Documento& d) { d.Midia.DuracaoS = inf; }, kCabecalho},
      {"sha não hexadecimal", [](Documento& d) { d.Midia.SHA256 = std::string(64, 'z'); }, ""},
      {"sha de 63", [](Documento& d) { d.Midia.SHA256 = std::string(63, 'a'); }, kCabecalho},
      {"falante repetido", [](Documento& d) { (*d.Falantes)[1].ID = "f1"; }, kFalantesInv},
      {"falante sem nome", [](Documento& d) { (*d.Falantes)[1].Nome = ""; }, kFalantesInv},
      {"falante sem id", [](Documento& d) { (*d.Falantes)[1].ID = ""; }, kFalantesInv},
      {"nome de um espaço", [](Documento& d) { (*d.Falantes)[1].Nome = " "; }, ""},
      {"início igual ao fim", [](Documento& d) { (*d.Segmentos)[0].Fim = 0; }, ""},
      {"início depois do fim", [](Documento& d) { (*d.Segmentos)[0].Inicio = 5; (*d.Segmentos)[0].Fim = 4; }, kFalasInv},
      {"início negativo", [](Documento& d) { (*d.Segmentos)[0].Inicio = -0.1; }, kFalasInv},
      {"fim NaN", [nan](Documento& d) { (*d.Segmentos)[0].Fim = nan; }, kFalasInv},
      {"início NaN", [nan](Documento& d) { (*d.Segmentos)[0].Inicio = nan; }, kFalasInv},
      {"fim infinito", [inf](Documento& d) { (*d.Segmentos)[0].Fim = inf; }, kFalasInv},
      {"falante desconhecido", [](Documento& d) { (*d.Segmentos)[2].FalanteID = "f9"; }, kFalasInv},
      {"fala repetida", [](Documento& d) { (*d.Segmentos)[2].ID = "s1"; }, kFalasInv},
      {"fala sem id", [](Documento& d) { (*d.Segmentos)[2].ID = ""; }, kFalasInv},
      {"falas sem falantes", [](Documento& d) { d.Falantes.reset(); }, kFalasInv},
      {"palavras desordenadas", [](Documento& d) { (*d.Segmentos)[0].Palavras = {{"x", 9, -1, {}}}; }, ""},
      {"cabeçalho vence falante", [](Documento& d) { d.Versao = 0; (*d.Falantes)[1].ID = "f1"; }, kCabecalho},
  };
  for (const auto& c : casos) {
    // Each case starts from a fresh copy, so removing the speakers in one case does not reach the
    // others; in that case the segments then name speakers that no longer exist.
    Documento d = teste::DocumentoValido();
    c.mudar(d);
    EXPECT_EQ(Mensagem(ValidarDocumento(d)), c.esperado) << c.nome;
  }
}

}  // namespace
}  // namespace verbeta
