// leitorContexto: um Leitor que para na próxima leitura depois que o Contexto é cancelado.
//
// Serve para ler arquivos grandes (o SHA-256 da gravação, o corpo de um envio) sem que um cancelamento
// espere o arquivo inteiro: cada leitura olha o contexto antes e, cancelado, devolve o erro do
// cancelamento sem ler. Não é dono do leitor embrulhado. Usado por um só fio.
#pragma once

#include "nucleo/base/contexto.h"
#include "nucleo/midia/leitor.h"

namespace verbeta {

class leitorContexto : public Leitor {
 public:
  leitorContexto(Leitor& base, Ctx ctx) : base_(base), ctx_(std::move(ctx)) {}

  Resultado<std::size_t> Ler(char* destino, std::size_t tamanho) override {
    if (auto ok = ctx_->Verificar(); !ok) return Falha(ok.error());
    return base_.Ler(destino, tamanho);
  }

 private:
  Leitor& base_;
  Ctx ctx_;
};

}  // namespace verbeta
