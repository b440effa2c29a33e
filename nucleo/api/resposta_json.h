// Leitura do JSON de uma resposta de sucesso, separando a resposta que não serve da que veio cortada.
#pragma once

#include <string_view>

#include "nucleo/json/leitor.h"

namespace verbeta {

enum class LeituraResposta {
  Ok,
  Invalida,      // não é JSON, ou um valor não cabe no tipo do seu campo
  Interrompida,  // vazia, ou o primeiro valor termina antes do fim do JSON
};

// Lê o primeiro valor JSON do corpo no destino.
LeituraResposta LerResposta(std::string_view corpo, json::Destino destino);

}  // namespace verbeta
