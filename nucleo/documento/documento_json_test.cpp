// Testes do arquivo de documento: forma exata gravada, membros opcionais, ida e volta e leituras tolerantes.
#include "nucleo/documento/documento_json.h"

#include <gtest/gtest.h>

#include "testes/suporte/documentos.h"

namespace verbeta {
namespace {

// The valid document is cut to one speaker and two segments, and the second segment is pointed at
// f1. The output is then compared byte for byte. Metadata keys come out in map order, so "Vara"
// precedes "processo" because uppercase sorts first.
TEST(ArquivoDocumento, FormaExataComOpcionaisOmitidosEMapaOrdenado) {
  Documento d = teste::DocumentoValido();
  d.Falantes->resize(1);
  d.Segmentos->resize(2);
  (*d.Segmentos)[1].FalanteID = "f1";
  EXPECT_EQ(*CodificarDocumento(d), R"({
  "versao": 1,
  "id": "doc_1",
  "titulo": "Audiência de instrução",
  "criadoEm": "2025-03-04T12:05:09.5Z",
  "atualizadoEm": "2025-03-04T12:05:09.5Z",
  "modelo": "juridico",
  "idioma": "pt-BR",
  "midia": {
    "arquivo": "audiencia.mp3",
    "duracaoS": 93.5,
    "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
  },
  "metadados": {
    "Vara": "1ª Vara",
    "processo": "0001234-56.2025.8.26.0100"
  },
  "vocabulario": [
    "habeas corpus"
  ],
  "falantes": [
    {
      "id": "f1",
      "nome": "Juíza",
      "sigla": "J"
    }
  ],
  "segmentos": [
    {
      "id": "s1",
      "falanteId": "f1",
      "inicio": 0,
      "fim": 2.5,
      "texto": "Bom dia.",
      "palavras": [
        {
          "t": "Bom",
          "inicio": 0,
          "fim": 1,
          "confianca": 0.9
        },
        {
          "t": "dia.",
          "inicio": 1,
          "fim": 2.5
        }
      ]
    },
    {
      "id": "s2",
      "falanteId": "f1",
      "inicio": 2.5,
      "fim": 2.5,
      "texto": "",
      "conferido": true
    }
  ]
})");
}

// This checks the null versus [] rule: reset optionals are written as null and emplaced empty ones
// as []. The searched text also fixes member order and the absence of a trailing newline.
TEST(ArquivoDocumento, AusenteGravaNullEVazioGravaColchetes) {
  Documento d = teste::DocumentoValido();
  d.Metadados.reset();
  d.Vocabulario.emplace();
  d.Falantes.reset();
  d.Segmentos.emplace();
  auto texto = *CodificarDocumento(d);
  EXPECT_NE(texto.find("\"metadados\": null,\n  \"vocabulario\": [],\n  \"falantes\": null,\n  \"segmentos\": []\n}"),
            std::string::npos)
      << texto;
}

// A generated 50-segment document and the valid one must both decode back equal field by field,
// through the defaulted operator==.
TEST(ArquivoDocumento, IdaEVoltaPreservaTudo) {
  Documento d = teste::DocumentoGrande(50);
  auto lido = DecodificarDocumento(*CodificarDocumento(d));
  ASSERT_TRUE(lido);
  EXPECT_EQ(*lido, d);
  Documento original = teste::DocumentoValido();
  EXPECT_EQ(*DecodificarDocumento(*CodificarDocumento(original)), original);
}

// The reader accepts member names in any ASCII case and order, unknown members with nested values,
// and text after the first JSON value. A quoted number for versao, or a number for conferido,
// makes decoding fail.
TEST(ArquivoDocumento, LeituraToleraCaixaOrdemExtrasETextoDepois) {
  auto lido = DecodificarDocumento(R"({"SEGMENTOS":[{"Texto":"oi","ID":"s","FALANTEID":"f","fim":1}],
    "Falantes":[{"Id":"f","Nome":"A","extra":[1,2]}],"VERSAO":1,"Id":"x","desconhecido":{"a":null}}
    isto não é JSON)");
  ASSERT_TRUE(lido) << lido.error().texto();
  EXPECT_EQ(lido->Versao, 1);
  EXPECT_EQ(lido->ID, "x");
  EXPECT_EQ((*lido->Segmentos)[0].FalanteID, "f");
  EXPECT_EQ((*lido->Falantes)[0].Nome, "A");
  EXPECT_FALSE(lido->Metadados);
  EXPECT_FALSE(DecodificarDocumento(R"({"versao":"1"})"));
  EXPECT_FALSE(DecodificarDocumento(R"({"segmentos":[{"conferido":1}]})"));
}

}  // namespace
}  // namespace verbeta
