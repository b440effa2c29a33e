// Fila de tarefas com fios sob demanda.
#include "shell/fios_sob_demanda.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace verbeta {

struct FiosSobDemanda::Estado {
  const std::size_t maximo;
  const std::chrono::milliseconds ocioso;
  mutable std::mutex mu;
  std::condition_variable temTarefa;
  std::condition_variable acabou;
  std::deque<std::function<void()>> fila;  // guardado por mu
  std::size_t fios = 0;                    // guardado por mu
  std::size_t livres = 0;                  // guardado por mu: fios esperando tarefa
  bool fim = false;                        // guardado por mu

  static void Trabalhar(const std::shared_ptr<Estado>& e) {
    std::unique_lock trava(e->mu);
    for (;;) {
      ++e->livres;
      const bool chegou = e->temTarefa.wait_for(trava, e->ocioso, [&] { return e->fim || !e->fila.empty(); });
      --e->livres;
      if (e->fila.empty()) {
        if (!chegou || e->fim) break;
        continue;
      }
      auto tarefa = std::move(e->fila.front());
      e->fila.pop_front();
      trava.unlock();
      tarefa();
      tarefa = nullptr;  // o que a tarefa prende sai antes de o fio voltar a esperar
      trava.lock();
    }
    --e->fios;
    e->acabou.notify_all();
  }
};

FiosSobDemanda::FiosSobDemanda(std::size_t maximo, std::chrono::milliseconds ocioso)
    : estado_(std::make_shared<Estado>(maximo, ocioso)) {}

FiosSobDemanda::~FiosSobDemanda() { shutdown(); }

void FiosSobDemanda::enqueue(std::function<void()> tarefa) {
  std::lock_guard trava(estado_->mu);
  estado_->fila.push_back(std::move(tarefa));
  // Cada fio livre pega uma tarefa; só falta fio quando há mais tarefas esperando do que fios livres.
  if (estado_->fila.size() > estado_->livres && estado_->fios < estado_->maximo) {
    ++estado_->fios;
    std::thread([e = estado_] { Estado::Trabalhar(e); }).detach();
  }
  estado_->temTarefa.notify_one();
}

void FiosSobDemanda::shutdown() {
  std::unique_lock trava(estado_->mu);
  estado_->fim = true;
  estado_->temTarefa.notify_all();
  estado_->acabou.wait(trava, [&] { return estado_->fios == 0; });
}

std::size_t FiosSobDemanda::Fios() const {
  std::lock_guard trava(estado_->mu);
  return estado_->fios;
}

}  // namespace verbeta
