// A ponte: chama um método do App pelo nome, com os argumentos numa lista JSON, e devolve a resposta JSON.
//
// Resposta: {"ok":true,"valor":<resultado ou null>} ou {"ok":false,"mensagem":"<texto>"}. Um corpo que não
// é uma lista com os argumentos certos dá uma mensagem clara e não muda nada. Thread-safe como o App.
#pragma once

#include <string>
#include <string_view>

#include "app/app.h"

namespace verbeta {

std::string ChamarPonte(App& app, std::string_view metodo, std::string_view corpo);

}  // namespace verbeta
