// Teste de uma gravação de 70 minutos preparada pela extração do aplicativo e cortada em peças de até 1 MB:
// cada fala da gravação volta inteira (nenhum corte cai numa fala) e no seu lugar da linha do tempo (o que o
// mesmo motor acha na gravação inteira, sem cortes), e o resultado é o mesmo com uma ou duas peças no motor
// ao mesmo tempo.
#include <gtest/gtest.h>

#include <algorithm>

#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/midia_servico.h"
#include "servico-referencia/apoio_motor_test.h"
#include "servico-referencia/plano_cortes.h"

namespace verbeta::referencia {
namespace {

using teste::MotorFalso;
using teste::ServicoComMotor;

// O motor de teste: uma fala para cada trecho com som da peça, com tempos relativos à peça.
Resultado<ResultadoTranscricao> FalasDaPeca(const PedidoMotor& p, const Ctx& ctx) {
  auto trechos = teste::TrechosComSom(p, ctx);
  if (!trechos) return Falha(trechos.error());
  ResultadoTranscricao r = MotorFalso::UmaFala(0, 0);
  r.Segmentos->clear();
  for (const auto& [de, ate] : *trechos)
    r.Segmentos->push_back(Segmento{"s" + std::to_string(r.Segmentos->size() + 1), "F1", de, ate, "fala", {}, false});
  return r;
}

TEST(GravacaoLonga, SetentaMinutosCortadosNasPausasComTemposDaGravacao) {
  verbeta::teste::PastaTemporaria pasta;
  teste::PadraoFalas padrao;
  const double duracao = 70 * 60;
  const auto original = pasta / "audiencia.wav";
  verbeta::teste::RodarPrograma("ffmpeg", padrao.Argumentos(duracao, original));
  auto ferramentas = FerramentasDoSistema(Contexto::Raiz());
  ASSERT_TRUE(ferramentas) << ferramentas.error().texto();
  MidiaServico midia{ferramentas->Ffmpeg, ferramentas->Ffprobe};
  auto preparado = midia.Saida(Contexto::Raiz(), pasta / "preparado");
  ASSERT_TRUE(preparado);
  ASSERT_TRUE(midia.Extrair(Contexto::Raiz(), original, {}, duracao, *preparado));
  // A referência: o motor de teste na gravação inteira; uma fala para cada fala do padrão.
  auto inteira = FalasDaPeca(PedidoMotor{*preparado, "audio.ogg", "audio/ogg", duracao, 0, {}}, Contexto::Raiz());
  ASSERT_TRUE(inteira) << inteira.error().texto();
  const auto& esperadas = *inteira->Segmentos;
  ASSERT_EQ(esperadas.size(), padrao.Falas(duracao).size());

  std::optional<ResultadoTranscricao> anterior;
  for (int paralelo : {1, 2}) {
    SCOPED_TRACE(paralelo);
    auto motor = std::make_shared<MotorFalso>(FalasDaPeca);
    ServicoComMotor s(pasta / ("servico" + std::to_string(paralelo)), motor,
                      {.limiteBytes = 1'000'000, .paralelo = paralelo});
    auto t = s.Transcrever(*preparado, {.DuracaoS = duracao});
    ASSERT_TRUE(t) << t.error().texto();

    auto pedidos = motor->Pedidos();
    EXPECT_GE(pedidos.size(), 3u);
    for (const auto& p : pedidos) EXPECT_LE(p.bytes, 1'000'000) << p.nomeArquivo;
    EXPECT_EQ(motor->MaximoAoMesmoTempo(), paralelo);

    // Uma fala partida por um corte voltaria como duas, e a contagem não bateria.
    const auto& falas = *t->Resultado->Segmentos;
    ASSERT_EQ(falas.size(), esperadas.size());
    for (std::size_t i = 0; i < falas.size(); ++i) {
      EXPECT_NEAR(falas[i].Inicio, esperadas[i].Inicio, 0.1) << i;
      EXPECT_NEAR(falas[i].Fim, esperadas[i].Fim, 0.1) << i;
    }
    if (anterior) {
      EXPECT_EQ(*t->Resultado, *anterior);
    }
    anterior = *t->Resultado;
  }
}

}  // namespace
}  // namespace verbeta::referencia
