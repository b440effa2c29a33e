// Testes da leitura das saídas do ffprobe e do ffmpeg.
#include "nucleo/midia/saidas_ferramentas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace verbeta {
namespace {

// Every case must parse. Only the audio flag, the duration and the validity vary.
TEST(LerSondagem, AudioEDuracaoDoFormato) {
  struct Caso {
    const char* json;
    bool audio;
    double duracao;
    bool valida;
  };
  for (auto c : {
           // The video stream's "9" is ignored; the duration comes only from the format object.
           Caso{R"({"streams":[{"codec_type":"video","duration":"9"},{"codec_type":"audio"}],
                    "format":{"duration":"12.5","format_name":"mov,mp4"}})", true, 12.5, true},
           Caso{R"({"programs":[],"STREAMS":[{"CODEC_TYPE":"audio"}],"Format":{"Duration":"3.000000"},"x":1})", true,
                3, true},
           Caso{R"({"streams":[{"codec_type":"video"}],"format":{"duration":"3"}})", false, 3, false},
           Caso{R"({"streams":[{"codec_type":"audio"}],"format":{"format_name":"matroska,webm"}})", true, 0, false},
           Caso{R"({"streams":[{"codec_type":"audio"}],"format":{"duration":"N/A"}})", true, 0, false},
           Caso{R"({"streams":[{"codec_type":"audio"}],"format":{"duration":"-2"}})", true, -2, false},
           Caso{R"({"streams":[{"codec_type":"audio"}],"format":{"duration":"inf"}})", true, INFINITY, false},
           Caso{R"({"streams":null,"format":null})", false, 0, false},
           Caso{R"({})", false, 0, false},
       }) {
    // Cases with null, missing or non-numeric members still parse; they differ only in the fields
    // they yield.
    auto s = LerSondagem(c.json);
    ASSERT_TRUE(s) << c.json;
    EXPECT_EQ(s->TemAudio, c.audio) << c.json;
    EXPECT_EQ(s->DuracaoS, c.duracao) << c.json;
    EXPECT_EQ(s->Valida(), c.valida) << c.json;
  }
}

// Each text is either not JSON, not an object, or holds a member of the wrong type, and all of
// them yield the same message.
TEST(LerSondagem, JsonForaDoFormatoEsperado) {
  for (const char* json : {"", "não é json", "[]", R"({"format":{"duration":3}})", R"({"streams":{}})",
                           R"({"streams":[{"codec_type":1}]})", R"({"format":)"}) {
    auto s = LerSondagem(json);
    ASSERT_FALSE(s) << json;
    EXPECT_EQ(s.error().texto(), "Informações da mídia inválidas.") << json;
  }
}

// In the first list aac appears before libopus, yet the result is ".ogg". "aac_at" or "opus" alone
// does not count.
TEST(ExtensaoDaSaida, PrefereOpusDepoisAac) {
  EXPECT_EQ(*ExtensaoDaSaida(" A..... aac   AAC\n A..... libopus  libopus Opus\n"), ".ogg");
  EXPECT_EQ(*ExtensaoDaSaida(" A..... aac                  AAC (Advanced Audio Coding)\n"), ".m4a");
  for (const char* lista : {"", " A..... aac_at  AudioToolbox\n", " A..... opus  Opus\n"}) {
    auto r = ExtensaoDaSaida(lista);
    ASSERT_FALSE(r) << lista;
    EXPECT_EQ(r.error().texto(), "O preparador instalado não possui um codificador de áudio compatível.");
  }
}

// With a duration of 100 s: 250 s gives 2.5, which is capped at 0.99, and "1e6" µs is 1 s, giving
// 0.01. Negative, empty and "N/A" values give 0. Other keys, or a leading space, give nullopt.
TEST(ProgressoDaLinha, FracaoDaDuracaoLimitadaA99) {
  struct Caso {
    const char* linha;
    std::optional<double> fracao;
  };
  for (auto c : {Caso{"out_time_us=50000000", 0.5}, Caso{"out_time_us=250000000", 0.99}, Caso{"out_time_us=N/A", 0.0},
                 Caso{"out_time_us=", 0.0}, Caso{"out_time_us=-9223372036854775807", 0.0},
                 Caso{"out_time_us=1e6", 0.01}, Caso{"out_time_ms=50000000", std::nullopt},
                 Caso{"progress=end", std::nullopt}, Caso{" out_time_us=1", std::nullopt}}) {
    EXPECT_EQ(ProgressoDaLinha(c.linha, 100), c.fracao) << c.linha;
  }
  // Sem duração que sirva, nunca sai do intervalo.
  for (double duracao : {0.0, -1.0, std::nan("")}) EXPECT_EQ(ProgressoDaLinha("out_time_us=5", duracao), 0.0);
}

// Shows which forms NumeroDecimal accepts: a leading '+', a '-', and exponents. Trailing or
// leading text, empty text and "+-1" give 0.
TEST(NumeroDecimal, TextoInteiroOuZero) {
  struct Caso {
    const char* texto;
    double valor;
  };
  for (auto c : {Caso{"3.000000", 3}, Caso{"+2.5", 2.5}, Caso{"-1", -1}, Caso{"1e3", 1000}, Caso{"", 0},
                 Caso{"3 s", 0}, Caso{" 3", 0}, Caso{"N/A", 0}, Caso{"+-1", 0}}) {
    EXPECT_EQ(NumeroDecimal(c.texto), c.valor) << c.texto;
  }
  // NaN never equals itself, so it is checked with isnan rather than in the table.
  EXPECT_TRUE(std::isnan(NumeroDecimal("nan")));
}

}  // namespace
}  // namespace verbeta
