// A transcrição determinística do serviço de referência: falas a cada 5 s da linha do tempo do áudio.
//
// A duração é a das opções quando positiva e finita, senão a estimada pelo tamanho do arquivo (32 kbit/s).
// Falantes: o número pedido, ou 2 quando é para separar falantes, ou 1; as falas se revezam entre eles.
// Os textos vêm de uma lista fixa, com uma palavra do vocabulário no fim de cada fala quando houver;
// as palavras dividem o tempo da fala em partes iguais. Mesmas entradas, mesmo resultado.
#pragma once

#include <cstdint>

#include "nucleo/api/opcoes.h"
#include "nucleo/documento/documento.h"

namespace verbeta::referencia {

inline constexpr double kDuracaoFala = 5.0;
inline constexpr std::int64_t kMaximoFalas = 10000;

double DuracaoDoAudio(const Opcoes& opcoes, std::int64_t bytes);
ResultadoTranscricao Transcrever(const Opcoes& opcoes, std::int64_t bytes);

}  // namespace verbeta::referencia
