// A medição do tempo até a interface ficar pronta (VBT_MEDIR), gravada num arquivo JSON.
#pragma once

#include <chrono>

namespace verbeta {

// Com VBT_MEDIR exatamente "1" e VBT_MEDIR_DESTINO não vazio, grava {"telaProntaMs":<ms>} no destino.
// Qualquer falha é ignorada: a medição nunca atrapalha o aplicativo.
void MedirTelaPronta(std::chrono::steady_clock::time_point inicio);

}  // namespace verbeta
