// O contrato entre o executável e o módulo da janela (verbeta-janela.so, ao lado do executável).
//
// GTK e WebKitGTK ficam só no módulo: o modo navegador não carrega nenhuma das quase duzentas
// bibliotecas da janela. O módulo traz a sua própria cópia do núcleo e do servidor e roda o modo janela
// inteiro; o executável só lhe passa as opções, a configuração (movida) e o instante do início.
#pragma once

#include <cstdint>

#include "app/app.h"
#include "shell/opcoes.h"

namespace verbeta {

inline constexpr const char* kArquivoModuloJanela = "verbeta-janela.so";
inline constexpr const char* kEntradaModuloJanela = "verbeta_executar_janela";

// `inicioNs`: o início do processo em tiques de std::chrono::steady_clock (nanossegundos).
// `escutaPedidos`: o soquete dos pedidos de outra partida, que continua do executável (-1: nenhum).
using EntradaModuloJanela = int(const OpcoesShell* opcoes, ConfiguracaoApp* config, std::int64_t inicioNs,
                                int escutaPedidos);

}  // namespace verbeta
