// O que ainda falta da sessão: o pipeline de um trabalho e a manutenção das limpezas remotas.
#include "nucleo/servico/servico.h"

namespace verbeta {

void Servico::processar(const RegistroTrabalho& trabalho, const Ctx& ctxTrabalho) {
  if (processador_) {
    processador_(*this, trabalho, ctxTrabalho);
  } else {
    alterar(trabalho.ID, [](RegistroTrabalho& r) {
      r.Estado = "erro";
      r.Mensagem = "A transcrição ainda não está disponível nesta versão.";
    }, true);
  }
  std::lock_guard trava(mu);
  cancelamentos.erase(trabalho.ID);
}

void Servico::manter() { ctx->EsperarCancelamento(); }

}  // namespace verbeta
