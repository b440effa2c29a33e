// As regras comuns de Range do HEAD, caso a caso, e o tamanho do corpo multipart.
#include "app/faixas_padrao.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

using Tipo = FaixasPedidas::Tipo;

TEST(FaixasPadrao, TabelaDeCasos) {
  struct Caso {
    const char* range;
    Tipo tipo;
    std::vector<Intervalo> faixas;
  };
  const Caso casos[] = {
      {"bytes=10-19", Tipo::Faixas, {{10, 19}}},
      {"bytes=1000-", Tipo::Faixas, {{1000, 1999}}},  // sem o corte de 1 MiB
      {"bytes=-500", Tipo::Faixas, {{1500, 1999}}},
      {"bytes=0-99999", Tipo::Faixas, {{0, 1999}}},
      {"bytes=0-9,100-199", Tipo::Faixas, {{0, 9}, {100, 199}}},
      {"bytes= 0-9 , ,-10", Tipo::Faixas, {{0, 9}, {1990, 1999}}},
      {"bytes=0-9,5000-6000", Tipo::Faixas, {{0, 9}}},        // a que começa depois do fim sai
      {"bytes=5000-,6000-7000", Tipo::Insatisfazivel, {}},     // todas saem
      {"bytes=-0", Tipo::Insatisfazivel, {}},
      {"bytes=0-1999,0-1999", Tipo::Inteiro, {}},              // somam mais que o arquivo: ignoradas
      {"bytes=", Tipo::Inteiro, {}},
      {"bytes=5-3", Tipo::Insatisfazivel, {}},
      {"bytes=abc-", Tipo::Insatisfazivel, {}},
      {"bytes=1-2,x", Tipo::Insatisfazivel, {}},
      {"bytes=+5-9", Tipo::Insatisfazivel, {}},
      {"items=1-2", Tipo::Insatisfazivel, {}},
  };
  for (const auto& caso : casos) {
    auto r = faixasPadrao(caso.range, 2000);
    EXPECT_EQ(r.tipo, caso.tipo) << caso.range;
    EXPECT_EQ(r.faixas, caso.faixas) << caso.range;
  }
  EXPECT_EQ(faixasPadrao("bytes=0-", 0).tipo, Tipo::Insatisfazivel);
}

TEST(FaixasPadrao, TamanhoMultipartContaCabecalhosDeCadaParteEOFecho) {
  // "--F\r\nContent-Range: bytes 0-9/2000\r\nContent-Type: audio/mpeg\r\n\r\n" + 10 bytes,
  // "\r\n--F\r\nContent-Range: bytes 100-199/2000\r\nContent-Type: audio/mpeg\r\n\r\n" + 100 bytes, "\r\n--F--\r\n".
  const std::string primeira = "--F\r\nContent-Range: bytes 0-9/2000\r\nContent-Type: audio/mpeg\r\n\r\n";
  const std::string segunda = "\r\n--F\r\nContent-Range: bytes 100-199/2000\r\nContent-Type: audio/mpeg\r\n\r\n";
  const std::string fecho = "\r\n--F--\r\n";
  EXPECT_EQ(tamanhoMultipart({{0, 9}, {100, 199}}, 2000, "audio/mpeg", "F"),
            static_cast<std::int64_t>(primeira.size() + 10 + segunda.size() + 100 + fecho.size()));
}

}  // namespace
}  // namespace verbeta
