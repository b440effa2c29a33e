// CentralEventos: entrega os eventos do núcleo a cada página conectada em GET /_eventos (server-sent events).
//
// Emitir nunca espera por uma página: cada conexão tem a sua fila, onde um "estado" novo substitui o
// "estado" ainda pendente (a página lenta recebe só o mais recente) e os demais eventos mantêm a ordem.
// Cada fluxo aberto prende um fio do servidor pela vida inteira: acima de kMaxFluxos, o mais novo encerra o
// mais antigo (uma página que recarrega abre um novo antes de o velho cair), e as chamadas da ponte sempre
// acham fio livre.
// Thread-safe: Emitir de qualquer fio; cada FluxoEventos é lido pelo fio da sua conexão.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace verbeta {

class FluxoEventos {
 public:
  // O texto dos eventos pendentes, já no formato de server-sent events; vazio quando `espera` passou sem
  // nenhum (hora do sinal de vida); nullopt quando a central fechou.
  std::optional<std::string> Proximos(std::chrono::milliseconds espera);

 private:
  friend class CentralEventos;
  struct Pendente {
    std::string nome;
    std::shared_ptr<const std::string> dados;
  };
  void colocar(const std::string& nome, const std::shared_ptr<const std::string>& dados);
  void fechar();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Pendente> fila_;  // guardado por mu_
  bool fechado_ = false;       // guardado por mu_
};

class CentralEventos {
 public:
  static constexpr std::size_t kMaxFluxos = 4;

  void Emitir(std::string_view nome, std::string dadosJson);
  std::shared_ptr<FluxoEventos> Conectar();
  void Desconectar(const std::shared_ptr<FluxoEventos>& fluxo);
  // Encerra todas as conexões (e as que vierem depois).
  void Fechar();
  std::size_t Conectados() const;

 private:
  mutable std::mutex mu_;
  std::deque<std::shared_ptr<FluxoEventos>> fluxos_;  // guardado por mu_; do mais antigo ao mais novo
  bool fechada_ = false;                            // guardado por mu_
};

}  // namespace verbeta
