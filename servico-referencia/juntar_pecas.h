// JuntarPecas: as respostas do motor para as peças de um áudio viram um só resultado. Lógica pura.
//
// Os tempos de cada peça somam o início real dela na linha do tempo do áudio inteiro; as falas ficam na
// ordem das peças e recebem ids novos ("s1", "s2", ...). Um tempo nunca fica antes do início da peça nem
// antes do início da fala anterior, para que o resultado continue em ordem mesmo com respostas imprecisas.
//
// Falantes nunca são unidos pelo rótulo: cada peça chama a primeira voz que ouve de "Falante 1". Quando
// uma peça começa antes do fim da anterior (a sobreposição), os rótulos dela casam com os da anterior pelo
// tempo de fala que dividem nesse trecho (o par que mais divide primeiro, um a um, com ao menos
// kFalaComumMinimaS); da sobreposição ficam as falas da peça anterior (até o fim dela) e as da seguinte
// depois disso, cada uma pelo seu meio. Uma voz que não casa é um falante novo: quem revisa une falantes
// num passo no editor. Sem separar falantes, o resultado tem um falante só, o que o motor disser.
#pragma once

#include <vector>

#include "nucleo/documento/documento.h"

namespace verbeta::referencia {

inline constexpr double kFalaComumMinimaS = 0.5;

struct RespostaPeca {
  double inicioS = 0;  // onde o áudio decodificado da peça começa no áudio inteiro
  double fimS = 0;     // onde ele termina (0 ou menos que o início: desconhecido, sem sobreposição)
  ResultadoTranscricao resultado;
};

ResultadoTranscricao JuntarPecas(const std::vector<RespostaPeca>& pecas, bool separarFalantes);

}  // namespace verbeta::referencia
