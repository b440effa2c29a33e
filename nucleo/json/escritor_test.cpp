// Testes das regras de gravação: números, escapes, mapas ordenados, vazio e ausente, indentação.
#include "nucleo/json/escritor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace verbeta::json {
namespace {

// The helper also checks that writing succeeds for each case.
std::string Numero(double v) {
  std::string s;
  EXPECT_TRUE(EscreverReal(s, v));
  return s;
}

TEST(EscritorJson, NumerosNaFormaMaisCurtaComExpoenteSoNosExtremos) {
  // 0.000001 still uses the fixed form while 1e21 is the first value in scientific form; from 1e17
  // up, values print as their shortest digits padded with zeros, so 1.2345678901234567e17 gives
  // "123456789012345660".
  struct Caso {
    double valor;
    const char* esperado;
  } casos[] = {
      {3.0, "3"},          {0.0000001, "1e-7"},       {1e21, "1e+21"},     {0.000001, "0.000001"},
      {1e20, "100000000000000000000"}, {1.0000000000012345e20, "100000000000123450000"},
      {-1.2345678901234568e20, "-123456789012345680000"}, {1e17, "100000000000000000"},
      {1.2345678901234567e17, "123456789012345660"}, {9.999999999999999e20, "999999999999999900000"},
      {12345678901234568.0, "12345678901234568"}, {0.1, "0.1"},   {-2.5, "-2.5"},      {123.456, "123.456"},
      {1.5e-10, "1.5e-10"}, {1.7976931348623157e308, "1.7976931348623157e+308"}, {0, "0"},
      {3599.9996, "3599.9996"}, {0.30000000000000004, "0.30000000000000004"},
      // Zero negativo sai como zero: relido, "-0" viraria 0 e a segunda gravação seria outra.
      {-0.0, "0"},
  };
  for (const auto& c : casos) EXPECT_EQ(Numero(c.valor), c.esperado) << c.valor;
  std::string s;
  EXPECT_FALSE(EscreverReal(s, std::nan("")));
  EXPECT_FALSE(EscreverReal(s, std::numeric_limits<double>::infinity()));
}

TEST(EscritorJson, EscapesDeTextoEUtf8Invalido) {
  struct Caso {
    std::string entrada;
    const char* esperado;
  } casos[] = {
      {"<b>", R"("\u003cb\u003e")"},
      {"a&b", R"("a\u0026b")"},
      {"aspas \" e \\ barra", R"("aspas \" e \\ barra")"},
      {"linha\nnova\ttab\r", R"("linha\nnova\ttab\r")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"("\u2028|\u2029")"},
      {"ação ✓ 😀", "\"ação ✓ 😀\""},
      {"a\xFF" "b\xC3", R"("a\ufffdb\ufffd")"},
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // substituto codificado em UTF-8
  };
  for (const auto& c : casos) {
    std::string s;
    EscreverTexto(s, c.entrada);
    EXPECT_EQ(s, c.esperado);
  }
}

TEST(EscritorJson, IndentadoComVaziosNulosEMapaOrdenado) {
  EscritorJson e(true);
  e.InicioObjeto();
  e.Membro("mapa");
  // std::map sorts keys by bytes, so "A" (0x41) comes before "a" (0x61), which comes before "b",
  // whatever order the keys are given in.
  e.MapaTexto({{"b", "2"}, {"A", "1"}, {"a", "3"}});
  e.Membro("vazio");
  e.InicioLista();
  e.FimLista();
  e.Membro("objVazio");
  e.MapaTexto({});
  e.Membro("ausente");
  e.Nulo();
  e.Membro("lista");
  e.InicioLista();
  e.Inteiro(-7);
  e.Booleano(true);
  e.FimLista();
  e.FimObjeto();
  EXPECT_EQ(*e.Terminar(),
            "{\n"
            "  \"mapa\": {\n"
            "    \"A\": \"1\",\n"
            "    \"a\": \"3\",\n"
            "    \"b\": \"2\"\n"
            "  },\n"
            "  \"vazio\": [],\n"
            "  \"objVazio\": {},\n"
            "  \"ausente\": null,\n"
            "  \"lista\": [\n"
            "    -7,\n"
            "    true\n"
            "  ]\n"
            "}");
}

TEST(EscritorJson, CompactoEErroDeNumeroInvalido) {
  EscritorJson e;
  e.InicioObjeto();
  e.Membro("a");
  // The compact form puts no space after the colon and no newlines.
  e.ListaTexto({"x", "y"});
  e.Membro("b");
  e.Real(0.5);
  e.FimObjeto();
  EXPECT_EQ(*e.Terminar(), R"({"a":["x","y"],"b":0.5})");

  EscritorJson ruim;
  ruim.InicioLista();
  // The NaN is written as a placeholder, and Terminar then returns the error with no text.
  ruim.Real(std::nan(""));
  ruim.FimLista();
  EXPECT_FALSE(ruim.Terminar().has_value());
}

// Em partes, indentado ou não: as partes e o resto formam o mesmo texto; quem para de receber não recebe mais.
TEST(EscritorJson, EmPartesFormaOMesmoTextoEParaQuandoORecebedorFalha) {
  auto gravar = [](EscritorJson& e) {
    e.InicioLista();
    for (int i = 0; i < 200; ++i) {
      e.InicioObjeto();
      e.Membro("t");
      e.Texto("palavra " + std::to_string(i));
      e.Membro("inicio");
      e.Real(i * 0.4);
      e.FimObjeto();
    }
    e.FimLista();
  };
  for (bool indentado : {false, true}) {
    EscritorJson inteiro(indentado);
    gravar(inteiro);
    EscritorJson partes(indentado);
    std::string junto;
    int chamadas = 0;
    // A 64-byte limit forces well over ten flushes across the 200 objects.
    partes.EscoarEm(64, [&](std::string_view p) {
      ++chamadas;
      junto += p;
      return true;
    });
    gravar(partes);
    // Terminar returns only the remainder, so the flushed parts plus the remainder must equal the
    // output written without parts.
    junto += *partes.Terminar();
    EXPECT_EQ(junto, *inteiro.Terminar()) << indentado;
    EXPECT_GT(chamadas, 10);
    EXPECT_TRUE(partes.Escoou());
  }

  EscritorJson falha;
  int chamadas = 0;
  // The receiver accepts the first part and refuses the second; after that it is never called
  // again, so the count stays at 2.
  falha.EscoarEm(64, [&](std::string_view) { return ++chamadas < 2; });
  gravar(falha);
  EXPECT_EQ(chamadas, 2);
  EXPECT_FALSE(falha.Escoou());
}

}  // namespace
}  // namespace verbeta::json
