// Modo navegador (verbeta --navegador): o servidor local sem janela, aberto num navegador comum.
#pragma once

#include <chrono>

#include "app/app.h"
#include "shell/opcoes.h"

namespace verbeta {

// Escreve o endereço como primeira linha da saída padrão e atende até o fechamento. SIGINT e SIGTERM
// são tentativas de fechar (o protocolo de fechamento vale; sem página conectada para confirmar, o
// processo termina depois de 10 s). Devolve o código de saída do processo.
// `escutaPedidos`: o soquete da pasta de dados por onde chegam os pedidos de outra partida (-1: nenhum).
int ExecutarNavegador(const OpcoesShell& opcoes, ConfiguracaoApp config, std::chrono::steady_clock::time_point inicio,
                      int escutaPedidos);

}  // namespace verbeta
