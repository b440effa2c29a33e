// Uma gravação de 10 minutos com quatro vozes (e uma quinta só no fim), por um motor que separa falantes e
// cortada em peças sobrepostas: cada voz fica com um falante só em todas as peças, nenhuma fala se repete ou
// some nos cortes, e a voz que só aparece na última peça é um falante novo.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>

#include "servico-referencia/apoio_motor_test.h"

namespace verbeta::referencia {
namespace {

using teste::MotorFalso;
using teste::ServicoComMotor;

// Cada voz fala por um tempo que é só dela: é assim que o motor de teste as reconhece, como um motor de
// verdade reconhece timbres. Pausas de 1,5 s entre as falas.
constexpr double kPausa = 1.5;
const std::map<char, double> kDuracaoDaVoz{{'J', 2}, {'P', 3}, {'D', 4}, {'T', 5}, {'N', 6.5}};

struct FalaVerdadeira {
  double inicio, fim;
  char voz;
};

std::vector<FalaVerdadeira> Roteiro(double duracao, double novaAPartir) {
  std::vector<FalaVerdadeira> falas;
  double t = 1;
  for (std::size_t i = 0;; ++i) {
    std::string ciclo = t >= novaAPartir ? "JPDTN" : "JPDT";
    char voz = ciclo[i % ciclo.size()];
    double d = kDuracaoDaVoz.at(voz);
    if (t + d > duracao - 1) break;
    falas.push_back({t, t + d, voz});
    t += d + kPausa;
  }
  return falas;
}

// O motor de teste: cada trecho com som é uma fala; a voz sai da duração, e o rótulo é a ordem em que a
// voz aparece na peça ("A", "B", ...), como um motor que não sabe nada das outras peças. Um trecho partido
// no começo da peça (o corte da sobreposição cai no meio de uma fala) não tem a duração da voz: fica de fora.
Resultado<ResultadoTranscricao> Diarizar(const PedidoMotor& p, const Ctx& ctx) {
  auto trechos = teste::TrechosComSom(p, ctx);
  if (!trechos) return Falha(trechos.error());
  ResultadoTranscricao r{std::vector<Falante>{}, std::vector<Segmento>{}};
  std::map<char, std::string> rotulos;
  for (const auto& [de, ate] : *trechos) {
    if (de < 0.05) continue;
    char voz = 0;
    double melhor = 1e9;
    for (const auto& [v, d] : kDuracaoDaVoz)
      if (std::abs(ate - de - d) < melhor) melhor = std::abs(ate - de - d), voz = v;
    auto [it, nova] = rotulos.try_emplace(voz, std::string(1, static_cast<char>('A' + rotulos.size())));
    if (nova) r.Falantes->push_back(Falante{it->second, "Falante " + std::to_string(rotulos.size()), ""});
    r.Segmentos->push_back(Segmento{"s" + std::to_string(r.Segmentos->size() + 1), it->second, de, ate,
                                    std::string(1, voz), {}, false});
  }
  return r;
}

TEST(VozesEntrePecas, CadaVozUmFalanteNenhumaFalaRepetidaOuPerdida) {
  verbeta::teste::PastaTemporaria pasta;
  const double duracao = 600;
  const auto roteiro = Roteiro(duracao, 520);
  // O WAV escrito aqui: ruído nas falas, silêncio nas pausas (uma expressão do ffmpeg com 130 trechos não cabe).
  auto wav = pasta / "vozes.wav", audio = pasta / "vozes.ogg";
  {
    const std::uint32_t taxa = 16000, amostras = static_cast<std::uint32_t>(duracao * taxa);
    std::vector<std::int16_t> pcm(amostras, 0);
    std::mt19937 aleatorio(3);
    std::uniform_int_distribution<int> ruido(-9000, 9000);
    for (const auto& f : roteiro)
      for (auto i = static_cast<std::size_t>(f.inicio * taxa); i < static_cast<std::size_t>(f.fim * taxa); ++i)
        pcm[i] = static_cast<std::int16_t>(ruido(aleatorio));
    std::string bytes = "RIFF";
    auto u32 = [&bytes](std::uint32_t v) { for (int k = 0; k < 4; ++k) bytes += static_cast<char>(v >> (8 * k)); };
    auto u16 = [&bytes](std::uint16_t v) { bytes += static_cast<char>(v), bytes += static_cast<char>(v >> 8); };
    u32(36 + amostras * 2), bytes += "WAVEfmt ", u32(16), u16(1), u16(1), u32(taxa), u32(taxa * 2), u16(2), u16(16);
    bytes += "data", u32(amostras * 2);
    bytes.append(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
    verbeta::teste::EscreverArquivo(wav, bytes);
  }
  verbeta::teste::RodarPrograma("ffmpeg", {"-v", "error", "-nostdin", "-y", "-i", wav.string(), "-ac", "1", "-ar",
                                           "16000", "-c:a", "libopus", "-b:a", "32k", audio.string()});

  auto motor = std::make_shared<MotorFalso>(Diarizar, true);
  ServicoComMotor s(pasta / "servico", motor, {.limiteS = 240, .sobreposicaoS = 30});
  auto t = s.Transcrever(audio, {.SepararFalantes = true, .DuracaoS = duracao});
  ASSERT_TRUE(t) << t.error().texto();

  // Peças sobrepostas: mais áudio foi ao motor do que a gravação tem.
  auto pedidos = motor->Pedidos();
  ASSERT_GE(pedidos.size(), 3u);
  double noMotor = 0;
  for (const auto& p : pedidos) {
    EXPECT_LE(p.duracaoS, 240.1) << p.nomeArquivo;
    noMotor += p.duracaoS;
  }
  EXPECT_NEAR(noMotor, duracao + 30.0 * static_cast<double>(pedidos.size() - 1), 1);

  // Cada fala do roteiro volta uma vez, no seu lugar; cada voz com um falante só, e vozes diferentes com
  // falantes diferentes.
  const auto& falas = *t->Resultado->Segmentos;
  ASSERT_EQ(falas.size(), roteiro.size());
  std::map<char, std::string> falanteDaVoz;
  std::map<std::string, char> vozDoFalante;
  for (std::size_t i = 0; i < falas.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(falas[i].Inicio, roteiro[i].inicio, 0.15);
    EXPECT_EQ(falas[i].Texto, std::string(1, roteiro[i].voz));
    auto [v, novaVoz] = falanteDaVoz.try_emplace(roteiro[i].voz, falas[i].FalanteID);
    EXPECT_EQ(v->second, falas[i].FalanteID) << roteiro[i].voz;
    auto [f, novoFalante] = vozDoFalante.try_emplace(falas[i].FalanteID, roteiro[i].voz);
    EXPECT_EQ(f->second, roteiro[i].voz) << falas[i].FalanteID;
  }
  EXPECT_EQ(t->Resultado->Falantes->size(), 5u);
  // A voz nova é o último falante a aparecer.
  EXPECT_EQ(falanteDaVoz.at('N'), "F5");
}

}  // namespace
}  // namespace verbeta::referencia
