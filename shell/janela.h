// A janela do Verbeta (GTK 3 + WebKit2GTK 4.1) mostrando a interface servida pelo servidor local.
#pragma once

#include <chrono>

#include "app/app.h"
#include "shell/opcoes.h"

namespace verbeta {

// Abre a janela e atende até ela fechar. Sem tela, ou numa versão construída sem WebKitGTK, escreve
// "Não foi possível abrir o Verbeta: " e o motivo na saída de erro. Devolve o código de saída.
// `escutaPedidos`: o soquete da pasta de dados por onde chegam os pedidos de outra partida (-1: nenhum); cada
// pedido traz a janela para a frente e pode abrir um documento.
int ExecutarJanela(const OpcoesShell& opcoes, ConfiguracaoApp config, std::chrono::steady_clock::time_point inicio,
                   int escutaPedidos);

}  // namespace verbeta
