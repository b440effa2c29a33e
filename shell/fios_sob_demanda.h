// FiosSobDemanda: a fila de tarefas do servidor local, com fios criados só quando todos estão ocupados.
//
// O servidor precisa de muitos fios nos picos (diálogos que esperam, fluxos de eventos abertos), mas
// parado usa dois ou três: um fio nasce só quando há mais tarefas na fila do que fios livres, até
// `maximo`; dali em diante as tarefas esperam na fila. Um fio ocioso por `ocioso` termina. shutdown
// roda o que já está na fila e espera todos os fios terminarem. Thread-safe.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace verbeta {

class FiosSobDemanda : public httplib::TaskQueue {
 public:
  FiosSobDemanda(std::size_t maximo, std::chrono::milliseconds ocioso);
  ~FiosSobDemanda() override;
  FiosSobDemanda(const FiosSobDemanda&) = delete;
  FiosSobDemanda& operator=(const FiosSobDemanda&) = delete;

  void enqueue(std::function<void()> tarefa) override;
  void shutdown() override;

  // Fios vivos agora.
  std::size_t Fios() const;

 private:
  struct Estado;
  std::shared_ptr<Estado> estado_;  // os fios guardam a sua parte: saem depois deste objeto
};

}  // namespace verbeta
