// Teste de uma gravação de 70 minutos preparada pela extração do aplicativo e cortada em peças de até 1 MB:
// cada fala da gravação volta inteira (nenhum corte cai numa fala) e no seu lugar da linha do tempo (o que o
// mesmo motor acha na gravação inteira, sem cortes), e o resultado é o mesmo com uma ou duas peças no motor
// ao mesmo tempo.
#include <gtest/gtest.h>

#include <algorithm>

#include "nucleo/base/processo.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/midia_servico.h"
#include "servico-referencia/apoio_motor_test.h"
#include "servico-referencia/plano_cortes.h"

namespace verbeta::referencia {
namespace {

using teste::MotorFalso;
using teste::ServicoComMotor;

// O motor de teste: uma fala para cada trecho com som da peça, achado pelo silencedetect, com tempos
// relativos à peça, como um motor de verdade os daria. Os silêncios vêm pela saída padrão (ametadata), que
// não tem limite de tamanho como o registro de erros.
Resultado<ResultadoTranscricao> FalasDaPeca(const PedidoMotor& p, const Ctx& ctx) {
  auto proc = Processo::Criar();
  if (!proc || !proc->Iniciar(ctx, "ffmpeg",
                              {"-nostdin", "-hide_banner", "-nostats", "-loglevel", "error", "-i", p.audio.string(),
                               "-af", "silencedetect=noise=-30dB:duration=0.3,ametadata=mode=print:file='pipe\\:1'",
                               "-f", "null", "-"}))
    return Falha("O motor de teste não iniciou o ffmpeg.");
  auto saida = proc->LerTudo(64 << 20);
  auto fim = proc->Esperar();
  if (!saida || !fim || !fim->Sucesso()) return Falha("O motor de teste não leu a peça.");
  // "lavfi.silence_start=4.03" na forma do registro: "silence_start: 4.03".
  for (auto i = saida->find("lavfi.silence_"); i != std::string::npos; i = saida->find("lavfi.silence_", i + 1))
    saida->replace(saida->find('=', i), 1, ": ");
  auto silencios = LerSilencios(*saida, p.duracaoS);
  ResultadoTranscricao r = MotorFalso::UmaFala(0, 0);
  r.Segmentos->clear();
  double t = 0;
  silencios.push_back(Silencio{p.duracaoS, p.duracaoS});
  for (const auto& s : silencios) {
    if (s.inicioS > t + 0.05)
      r.Segmentos->push_back(Segmento{"s" + std::to_string(r.Segmentos->size() + 1), "F1", t, s.inicioS, "fala", {}, false});
    t = std::max(t, s.fimS);
  }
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
