// Contexto: árvore de cancelamento com prazos, que toda operação longa recebe.
//
// Cancelar um contexto cancela todos os seus descendentes. Um prazo cancela o contexto quando
// vence (motivo PrazoEsgotado). Esperar() dorme até o tempo pedido ou até o cancelamento, o que vier
// primeiro, e acorda na hora. AoCancelar() registra uma ação (matar um processo, interromper uma
// transferência) que roda uma vez, no fio que cancelou, fora de qualquer trava do contexto.
// Thread-safe: todos os métodos podem ser chamados de qualquer fio.
//
//   auto sessao = Contexto::Filho(raiz);
//   auto trabalho = Contexto::Filho(sessao);
//   sessao->Cancelar();            // trabalho->Cancelado() passa a ser true
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "nucleo/base/erro.h"

namespace verbeta {

class Contexto;
using Ctx = std::shared_ptr<Contexto>;

class Contexto : public std::enable_shared_from_this<Contexto> {
 public:
  using Relogio = std::chrono::steady_clock;

  // Remove a ação registrada por AoCancelar quando destruída.
  class Inscricao {
   public:
    Inscricao() = default;
    Inscricao(std::weak_ptr<Contexto> ctx, std::uint64_t id) : ctx_(std::move(ctx)), id_(id) {}
    Inscricao(Inscricao&& outra) noexcept { *this = std::move(outra); }
    Inscricao& operator=(Inscricao&& outra) noexcept;
    Inscricao(const Inscricao&) = delete;
    Inscricao& operator=(const Inscricao&) = delete;
    ~Inscricao() { Cancelar(); }
    void Cancelar();

   private:
    std::weak_ptr<Contexto> ctx_;
    std::uint64_t id_ = 0;
  };

  static Ctx Raiz();
  static Ctx Filho(const Ctx& pai);
  static Ctx ComPrazo(const Ctx& pai, Relogio::duration duracao);

  ~Contexto();
  Contexto(const Contexto&) = delete;
  Contexto& operator=(const Contexto&) = delete;

  void Cancelar() { cancelarCom(TipoErro::Cancelado); }
  bool Cancelado() const;
  // O erro do cancelamento (Cancelado ou PrazoEsgotado), ou sucesso quando ainda ativo.
  Resultado<void> Verificar() const;
  // Dorme até `duracao` passar: true; cancelado antes ou durante: false.
  bool Esperar(Relogio::duration duracao);
  // Dorme até o cancelamento.
  void EsperarCancelamento();

  [[nodiscard]] Inscricao AoCancelar(std::function<void()> acao);

 private:
  Contexto() = default;
  friend class RelogioPrazos;
  void cancelarCom(TipoErro motivo);

  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::optional<TipoErro> motivo_;                     // guardado por mu_
  std::map<std::uint64_t, std::function<void()>> acoes_;  // guardado por mu_
  std::uint64_t proximaAcao_ = 1;                      // guardado por mu_
  Inscricao noPai_;  // desfaz o registro no pai ao destruir
};

}  // namespace verbeta
