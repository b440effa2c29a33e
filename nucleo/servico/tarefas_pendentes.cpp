// Tarefas de fundo da sessão enquanto a fila e a limpeza remota não existem: só esperam o fechamento.
#include "nucleo/servico/servico.h"

namespace verbeta {

void Servico::trabalhador() { ctx->EsperarCancelamento(); }

void Servico::manter() { ctx->EsperarCancelamento(); }

}  // namespace verbeta
