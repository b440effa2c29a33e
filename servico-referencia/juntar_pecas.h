// JuntarPecas: as respostas do motor para as peças de um áudio viram um só resultado. Lógica pura.
//
// Os tempos de cada peça somam o início real dela na linha do tempo do áudio inteiro; as falas ficam na
// ordem das peças e recebem ids novos ("s1", "s2", ...). Falantes com o mesmo nome em peças diferentes
// são o mesmo falante; a lista junta segue a ordem em que cada nome aparece pela primeira vez e ganha
// ids novos ("F1", "F2", ...). Um tempo nunca fica antes do início da peça nem antes do início da fala
// anterior, para que o resultado continue em ordem mesmo com respostas imprecisas nas bordas.
#pragma once

#include <vector>

#include "nucleo/documento/documento.h"

namespace verbeta::referencia {

struct RespostaPeca {
  double inicioS = 0;  // onde o áudio decodificado da peça começa no áudio inteiro
  ResultadoTranscricao resultado;
};

ResultadoTranscricao JuntarPecas(const std::vector<RespostaPeca>& pecas);

}  // namespace verbeta::referencia
