// A fila de tarefas do servidor: fios só quando faltam, teto respeitado, ociosos terminam, shutdown drena.
#include "shell/fios_sob_demanda.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <thread>

namespace verbeta {
namespace {

using namespace std::chrono_literals;

bool EsperarAte(const std::function<bool()>& condicao) {
  for (int i = 0; i < 500 && !condicao(); ++i) std::this_thread::sleep_for(10ms);
  return condicao();
}

TEST(FiosSobDemanda, TarefasEmSequenciaUsamUmSoFio) {
  FiosSobDemanda fila(64, 10s);
  for (int i = 0; i < 20; ++i) {
    std::promise<void> feita;
    fila.enqueue([&] { feita.set_value(); });
    feita.get_future().wait();
    std::this_thread::sleep_for(1ms);  // em geral o fio já voltou a esperar
  }
  // Um fio que demorou a voltar pode ter ganho um segundo; nunca um por tarefa.
  EXPECT_LE(fila.Fios(), 3u);
}

TEST(FiosSobDemanda, TarefasPresasGanhamFiosAteOTetoEAsDemaisEsperamNaFila) {
  FiosSobDemanda fila(3, 10s);
  std::latch soltar(1);
  std::atomic<int> rodando{0}, feitas{0};
  for (int i = 0; i < 5; ++i) {
    fila.enqueue([&] {
      ++rodando;
      soltar.wait();
      ++feitas;
    });
  }
  ASSERT_TRUE(EsperarAte([&] { return rodando == 3; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(rodando, 3);
  EXPECT_EQ(fila.Fios(), 3u);
  soltar.count_down();
  EXPECT_TRUE(EsperarAte([&] { return feitas == 5; }));
}

TEST(FiosSobDemanda, FiosOciososTerminam) {
  FiosSobDemanda fila(8, 50ms);
  std::latch juntos(4);
  for (int i = 0; i < 4; ++i) fila.enqueue([&] { juntos.arrive_and_wait(); });
  ASSERT_TRUE(EsperarAte([&] { return fila.Fios() == 4; }));
  EXPECT_TRUE(EsperarAte([&] { return fila.Fios() == 0; }));
  // E voltam quando há trabalho.
  std::promise<void> feita;
  fila.enqueue([&] { feita.set_value(); });
  EXPECT_EQ(feita.get_future().wait_for(5s), std::future_status::ready);
}

TEST(FiosSobDemanda, ShutdownRodaOQueEstaNaFilaEEsperaOsFios) {
  std::atomic<int> feitas{0};
  {
    FiosSobDemanda fila(1, 10s);
    for (int i = 0; i < 10; ++i) {
      fila.enqueue([&] {
        std::this_thread::sleep_for(5ms);
        ++feitas;
      });
    }
    fila.shutdown();
    EXPECT_EQ(feitas, 10);
    EXPECT_EQ(fila.Fios(), 0u);
  }
}

}  // namespace
}  // namespace verbeta
