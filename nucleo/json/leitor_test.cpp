// Testes das regras de leitura: primeiro valor, nomes sem caixa, null e ausente, tipos errados, UTF-8,
// limite de aninhamento e leitura de descritor.
#include "nucleo/json/leitor.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

#include "nucleo/base/arquivo.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::json {
namespace {

// One field each of text, plain real and optional real.
struct Item {
  std::string nome;
  double valor = 0;
  std::optional<double> talvez;
};

// One field for each kind of Destino, so a single document exercises all of them.
struct Registro {
  std::int64_t versao = 0;
  std::string titulo;
  bool ativo = false;
  std::optional<std::int64_t> numero;
  std::optional<std::vector<std::string>> lista;
  std::optional<std::map<std::string, std::string>> mapa;
  std::vector<Item> itens;
};

Destino DestinoDe(Item& i) {
  return Destino::Objeto([&i](std::string_view n) {
    if (MesmoNome(n, "nome")) return Destino::Texto(i.nome);
    if (MesmoNome(n, "valor")) return Destino::Real(i.valor);
    if (MesmoNome(n, "talvez")) return Destino::Real(i.talvez);
    return Destino::Ignorar();
  });
}

// Names not listed return Ignorar, so unknown members and their contents are skipped.
Destino DestinoDe(Registro& r) {
  return Destino::Objeto([&r](std::string_view n) {
    if (MesmoNome(n, "versao")) return Destino::Inteiro(r.versao);
    if (MesmoNome(n, "titulo")) return Destino::Texto(r.titulo);
    if (MesmoNome(n, "ativo")) return Destino::Booleano(r.ativo);
    if (MesmoNome(n, "numero")) return Destino::Inteiro(r.numero);
    if (MesmoNome(n, "lista")) return Destino::ListaTexto(r.lista);
    if (MesmoNome(n, "mapa")) return Destino::MapaTexto(r.mapa);
    if (MesmoNome(n, "itens")) return Destino::ListaDe(r.itens, [](Item& i) { return DestinoDe(i); });
    return Destino::Ignorar();
  });
}

// Uses the default rules: first value only, and wrong types fail.
Resultado<Registro> Ler(std::string_view texto) {
  Registro r;
  if (auto ok = LerJson(texto, DestinoDe(r)); !ok) return Falha(ok.error());
  return r;
}

// "extra" and its nested null are skipped as an unknown member. The trailing `{"versao":2` is
// never read, because reading stops after the first value, so versao stays 1.
TEST(LeitorJson, NomesSemCaixaOutraOrdemDesconhecidosETextoDepoisDoValor) {
  auto r = Ler(R"( {"ITENS":[{"Nome":"a","VALOR":2,"talvez":0.5},{"nome":"b","valor":1.25}],
      "extra":{"x":[1,{"y":null}]},"Titulo":"T","versao":1,"Ativo":true,"numero":3,
      "lista":["x"],"mapa":{"b":"2","a":"1"}} lixo depois {"versao":2)");
  ASSERT_TRUE(r) << r.error().texto();
  EXPECT_EQ(r->versao, 1);
  EXPECT_EQ(r->titulo, "T");
  EXPECT_TRUE(r->ativo);
  EXPECT_EQ(r->numero, 3);
  EXPECT_EQ(r->lista, std::vector<std::string>{"x"});
  EXPECT_EQ(r->mapa->size(), 2u);
  ASSERT_EQ(r->itens.size(), 2u);
  EXPECT_EQ(r->itens[0].nome, "a");
  EXPECT_EQ(r->itens[0].valor, 2);
  EXPECT_EQ(r->itens[0].talvez, 0.5);
  EXPECT_EQ(r->itens[1].valor, 1.25);
  EXPECT_FALSE(r->itens[1].talvez);
}

// Non-optional fields keep their defaults on null. The plain vector `itens` has no `aoNulo`, so it
// just stays empty.
TEST(LeitorJson, NullEAusenteDeixamVazioEListaVaziaFicaPresente) {
  auto r = Ler(R"({"versao":null,"titulo":null,"numero":null,"lista":null,"mapa":null,"itens":null})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->versao, 0);
  EXPECT_EQ(r->titulo, "");
  EXPECT_FALSE(r->numero);
  EXPECT_FALSE(r->lista);
  EXPECT_FALSE(r->mapa);
  EXPECT_TRUE(r->itens.empty());

  auto vazios = Ler(R"({"lista":[],"mapa":{}})");
  ASSERT_TRUE(vazios);
  ASSERT_TRUE(vazios->lista);
  EXPECT_TRUE(vazios->lista->empty());
  ASSERT_TRUE(vazios->mapa);
  EXPECT_TRUE(vazios->mapa->empty());
}

TEST(LeitorJson, TiposErradosESintaxeQuebradaSaoErros) {
  const char* casos[] = {
      R"({"versao":"1"})",       R"({"versao":1.5})",        R"({"versao":1e2})",
      R"({"titulo":3})",         R"({"ativo":"sim"})",       R"({"lista":"x"})",
      R"({"lista":[1]})",        R"({"mapa":{"a":1}})",      R"({"itens":{}})",
      R"({"itens":[{"valor":"x"}]})", R"([])",               R"("texto")",
      R"({"versao":1)",          R"({"titulo":"sem fim})",   "",
      R"({"versao":99999999999999999999})", R"({"titulo":"\ud800"})", R"({"itens":[{"valor":1e400}]})",
      R"({"itens":[{"valor":-1.5e309}]})",
  };
  for (const char* c : casos) {
    auto r = Ler(c);
    EXPECT_FALSE(r) << c;
    if (!r) {
      EXPECT_EQ(r.error().texto().rfind("JSON inválido: ", 0), 0u) << r.error().texto();
    }
  }
}

TEST(LeitorJson, Utf8InvalidoViraSubstitutoEEscapesSaoDecodificados) {
  // \xFF is replaced by the three bytes of U+FFFD. The surrogate pair escape becomes a single
  // 4-byte character.
  auto r = Ler("{\"titulo\":\"a\xFF" "b \\u00e7\\u003c \\ud83d\\ude00\"}");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->titulo, "a\xEF\xBF\xBD" "b ç< 😀");
}

TEST(LeitorJson, NumerosComPrecisaoTotal) {
  auto r = Ler(R"({"itens":[{"valor":0.1},{"valor":3599.9996},{"valor":1e-7},{"valor":9007199254740993},
     {"valor":2.2250738585072014e-308}]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->itens[0].valor, 0.1);
  EXPECT_EQ(r->itens[1].valor, 3599.9996);
  EXPECT_EQ(r->itens[2].valor, 1e-7);
  // 9007199254740993 arrives as an int64 and rounds to the nearest double when stored in a Real
  // field.
  EXPECT_EQ(r->itens[3].valor, 9007199254740992.0);
  EXPECT_EQ(r->itens[4].valor, 2.2250738585072014e-308);

  // Zero com expoente, abaixo do menor subnormal e inteiros além do int64.
  auto z = Ler(R"({"itens":[{"valor":0e-70},{"valor":0.0e-70},{"valor":0e70},{"valor":-0E5},{"valor":1e-400},
     {"valor":18446744073709551616},{"valor":-9223372036854775809}]})");
  ASSERT_TRUE(z) << z.error().texto();
  // The first four values go through from_chars, and 1e-400 goes through the strtod_l fallback.
  // All five must come out as zero.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(z->itens[i].valor, 0.0) << i;
  // 2^64 exceeds int64 and arrives as a double. -9223372036854775809 fails the int64 conversion
  // and rounds to -2^63.
  EXPECT_EQ(z->itens[5].valor, 18446744073709551616.0);
  EXPECT_EQ(z->itens[6].valor, -9223372036854775808.0);
}

// Trailing whitespace is allowed with ValorUnico. "{} {}" fails there but passes with the default
// PrimeiroValor.
TEST(LeitorJson, ValorUnicoRecusaTextoDepoisMasAceitaEspacos) {
  std::int64_t n = 0;
  EXPECT_TRUE(LerJson(" 7 \n\t", Destino::Inteiro(n), Extensao::ValorUnico));
  EXPECT_EQ(n, 7);
  auto r = LerJson("{} {}", Destino::Ignorar(), Extensao::ValorUnico);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto().rfind("JSON inválido: há texto depois do valor", 0), 0u);
  EXPECT_TRUE(LerJson("{} {}", Destino::Ignorar()));
}

TEST(LeitorJson, SequenciaPosicional) {
  std::string a;
  std::int64_t b = 0;
  ASSERT_TRUE(LerJson(R"(["x", 2, "sobra"])", Destino::Sequencia({Destino::Texto(a), Destino::Inteiro(b)})));
  EXPECT_EQ(a, "x");
  EXPECT_EQ(b, 2);
}

// With Ignorados, each wrong-typed value is skipped on its own. "versao" stays 0, the whole object
// under "titulo" is skipped, "itens" as an object leaves the vector empty, and 2.5 leaves "numero"
// absent.
TEST(LeitorJson, TiposErradosIgnoradosPulamSoOValorErrado) {
  auto r = [](std::string_view texto) {
    Registro reg;
    auto ok = LerJson(texto, DestinoDe(reg), Extensao::PrimeiroValor, TiposErrados::Ignorados);
    return ok ? std::optional<Registro>(reg) : std::nullopt;
  };
  auto lido = r(R"({"versao":"1","titulo":{"a":[1]},"lista":[1,"x",{}],"itens":{"nome":"y"},"ativo":true,
      "numero":2.5,"mapa":{"a":1,"b":"2"}})");
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->versao, 0);
  EXPECT_EQ(lido->titulo, "");
  // O elemento de uma lista é criado antes de o valor chegar: o de tipo errado fica vazio.
  EXPECT_EQ(lido->lista, (std::vector<std::string>{"", "x", ""}));
  EXPECT_TRUE(lido->itens.empty());
  EXPECT_TRUE(lido->ativo);
  EXPECT_FALSE(lido->numero);
  // "a" was created when its key was read, so its value is "" and not missing.
  EXPECT_EQ(lido->mapa, (std::map<std::string, std::string>{{"a", ""}, {"b", "2"}}));
  // A sintaxe e a profundidade continuam valendo.
  EXPECT_FALSE(r(R"({"titulo":"a")"));
  EXPECT_FALSE(r(teste::JsonAninhado(kProfundidadeMaxima)));
}

TEST(LeitorJson, AninhamentoLimitadoSemRecursaoTambemEmMembroIgnorado) {
  const std::string fundo(400000, '[');
  const char* kFundo = "JSON inválido: aninhamento profundo demais.";
  struct Caso {
    std::string texto;
    const char* erro;  // nullptr: aceito
  } casos[] = {
      {teste::JsonAninhado(kProfundidadeMaxima - 1), nullptr},  // exatamente no limite
      {teste::JsonAninhado(kProfundidadeMaxima), kFundo},
      {teste::JsonAninhado(400000), kFundo},
      {R"({"outro":)" + fundo, kFundo},  // cortado
      {R"({"itens":[{"x":)" + fundo + std::string(400000, ']'), kFundo},
      {R"({"itens":[{"nome":)" + fundo, "JSON inválido: lista onde se esperava texto no membro \"nome\"."},
  };
  for (const auto& c : casos) {
    for (auto extensao : {Extensao::PrimeiroValor, Extensao::ValorUnico}) {
      Registro r;
      auto lido = LerJson(c.texto, DestinoDe(r), extensao);
      std::string obtido = lido ? "" : lido.error().texto();
      EXPECT_EQ(obtido, c.erro ? c.erro : "") << c.texto.substr(0, 30);
      EXPECT_EQ(LerJson(c.texto, Destino::Ignorar(), extensao).has_value(), c.erro == nullptr);
    }
  }
  EXPECT_FALSE(LerJson(fundo, Destino::Ignorar()));
}

TEST(LeitorJson, DescritorLeEmBlocosEFalhaDeLeituraTemOErroDaPropriaLeitura) {
  teste::PastaTemporaria pasta;
  std::string longo(200000, 'x');
  // The 200000-character title spans several 64 KiB blocks, and " resto" after the value is never
  // read.
  teste::EscreverArquivo(pasta / "a.json", R"({"titulo":")" + longo + R"(","versao":3} resto)");
  teste::EscreverArquivo(pasta / "fundo.json", teste::JsonAninhado(400000));
  {
    auto aberto = AbrirComum(pasta / "a.json");
    ASSERT_TRUE(aberto);
    Registro r;
    ASSERT_TRUE(LerJson(aberto->fd(), DestinoDe(r)));
    EXPECT_EQ(r.titulo, longo);
    EXPECT_EQ(r.versao, 3);
  }
  {
    auto aberto = AbrirComum(pasta / "fundo.json");
    Registro r;
    auto lido = LerJson(aberto->fd(), DestinoDe(r));
    ASSERT_FALSE(lido);
    EXPECT_EQ(lido.error().texto(), "JSON inválido: aninhamento profundo demais.");
  }
  // Uma pasta aberta para leitura: read falha com EISDIR, e é esse o erro, não um errno anterior.
  int fd = ::open(pasta.caminho().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  Descritor pastaAberta(fd);
  // The stale errno must not appear in the message. Only the EISDIR from the failed read may.
  errno = ENOENT;
  auto lido = LerJson(fd, Destino::Ignorar());
  ASSERT_FALSE(lido);
  EXPECT_EQ(lido.error().texto(), "read: " + std::string(std::strerror(EISDIR)));
}

}  // namespace
}  // namespace verbeta::json
