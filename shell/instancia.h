// Uma sessão por pasta de dados: a trava exclusiva da pasta e o canal por onde uma segunda partida entrega
// o seu pedido (vir para a frente, abrir um documento) ao Verbeta que já está aberto nela.
//
// Duas sessões na mesma pasta gravariam o mesmo arquivo de estado e perderiam trabalhos uma da outra. A
// trava (flock em "instancia.trava") é tomada antes de qualquer leitura do estado e dura o processo inteiro;
// o sistema a solta quando o processo termina, de qualquer jeito que termine. O dono escuta num soquete
// Unix da pasta ("instancia.sock", 0600) e só aceita pedidos do mesmo usuário.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "nucleo/base/erro.h"

namespace verbeta {

// O que a segunda partida pede: vir para a frente e, quando `arquivo` não é vazio, abrir esse documento.
struct PedidoInstancia {
  std::string arquivo;  // caminho absoluto
};

// Uma linha JSON, {"arquivo":"..."}.
std::string CodificarPedido(const PedidoInstancia& pedido);
Resultado<PedidoInstancia> LerPedido(std::string_view texto);

class PosseDados {
 public:
  enum class Situacao {
    Dono,      // a trava é deste processo
    Ocupada,   // outro processo tem a pasta aberta
    SemTrava,  // a pasta não deixa criar a trava (a sessão dirá o que há de errado com ela)
  };

  // Cria a pasta quando falta, toma a trava sem esperar e, sendo dono, abre o soquete dos pedidos.
  static PosseDados Tomar(const std::filesystem::path& dados);

  PosseDados() = default;
  PosseDados(PosseDados&& outra) noexcept;
  PosseDados& operator=(PosseDados&& outra) noexcept;
  ~PosseDados();

  Situacao situacao() const { return situacao_; }
  // O soquete que recebe os pedidos (continua deste objeto); -1 sem ele.
  int Escuta() const { return escuta_; }

 private:
  void soltar();

  Situacao situacao_ = Situacao::SemTrava;
  int trava_ = -1;
  int escuta_ = -1;
  std::filesystem::path soquete_;
};

// Na segunda partida: entrega o pedido ao dono da pasta e espera o recibo (o dono pode estar a instantes de
// abrir o soquete, então tenta de novo até `prazo`).
Resultado<void> EntregarPedido(const std::filesystem::path& dados, const PedidoInstancia& pedido,
                               std::chrono::milliseconds prazo = std::chrono::seconds(5));

// Atende o soquete `escuta` (que continua de quem o passou) num fio próprio: cada pedido do mesmo usuário vai
// a `aoReceber`, nesse fio. Com `escuta` -1 não faz nada. O destrutor para o fio.
class ReceptorPedidos {
 public:
  ReceptorPedidos(int escuta, std::function<void(PedidoInstancia)> aoReceber);
  ~ReceptorPedidos();
  ReceptorPedidos(const ReceptorPedidos&) = delete;
  ReceptorPedidos& operator=(const ReceptorPedidos&) = delete;

 private:
  void atender();

  int escuta_;
  std::function<void(PedidoInstancia)> aoReceber_;
  int acordar_[2] = {-1, -1};
  std::thread fio_;
};

}  // namespace verbeta
