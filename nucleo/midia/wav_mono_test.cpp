// Testes do leitor de WAV mono em pedaços: cabeçalho partido, blocos pulados, amostra partida e recusas.
#include "nucleo/midia/wav_mono.h"

#include <gtest/gtest.h>

namespace verbeta {
namespace {

std::string Le32(std::uint32_t v) {
  return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
          static_cast<char>(v >> 24)};
}
std::string Le16(std::uint16_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }

// Como o ffmpeg escreve num cano: tamanhos 0xFFFFFFFF, um bloco LIST antes dos dados.
std::string Wav(std::uint16_t canais, std::uint16_t bits, const std::vector<std::int16_t>& amostras) {
  std::string s = "RIFF" + Le32(0xFFFFFFFF) + "WAVE";
  s += "fmt " + Le32(16) + Le16(1) + Le16(canais) + Le32(44100) + Le32(88200) + Le16(2) + Le16(bits);
  s += "LIST" + Le32(5) + "INFOx" + std::string(1, '\0');  // tamanho ímpar: um byte de enchimento
  s += "data" + Le32(0xFFFFFFFF);
  for (auto a : amostras) s += Le16(static_cast<std::uint16_t>(a));
  return s;
}

TEST(LeitorWavMono, PedacosDeUmByteDaoAsMesmasAmostras) {
  const std::vector<std::int16_t> esperadas = {0, 1, -1, 32767, -32768, 1234};
  const std::string wav = Wav(1, 16, esperadas);
  for (std::size_t tamanho : {std::size_t{1}, std::size_t{3}, std::size_t{45}, wav.size()}) {
    LeitorWavMono leitor;
    std::vector<std::int16_t> lidas;
    for (std::size_t i = 0; i < wav.size(); i += tamanho) {
      auto amostras = leitor.Receber(std::string_view(wav).substr(i, tamanho));
      ASSERT_TRUE(amostras) << amostras.error().texto();
      lidas.insert(lidas.end(), amostras->begin(), amostras->end());
    }
    EXPECT_EQ(leitor.Taxa(), 44100u);
    EXPECT_EQ(lidas, esperadas) << tamanho;
  }
}

TEST(LeitorWavMono, RecusaOQueNaoEhPcm16Mono) {
  for (const std::string& ruim : {Wav(2, 16, {1, 2}), Wav(1, 8, {1}), std::string("RIFF") + Le32(4) + "AVI xxxx",
                                  std::string(70 * 1024, 'x')}) {
    LeitorWavMono leitor;
    EXPECT_FALSE(leitor.Receber(ruim)) << ruim.substr(0, 12);
  }
  // Um cabeçalho que não termina nunca chega aos dados: depois de 64 KiB, falha.
  LeitorWavMono semFim;
  std::string comeco = "RIFF" + Le32(0xFFFFFFFF) + "WAVE" + "LIST" + Le32(1 << 20);
  ASSERT_TRUE(semFim.Receber(comeco));
  EXPECT_FALSE(semFim.Receber(std::string(65 * 1024, '\0')));
}

}  // namespace
}  // namespace verbeta
