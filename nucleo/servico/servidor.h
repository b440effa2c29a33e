// A regra dos endereços do serviço: HTTPS sempre; HTTP só para o próprio computador, e só quando permitido
// (modo de desenvolvimento, ou endereço definido pelo administrador no arquivo do sistema).
#pragma once

#include <string_view>

#include "nucleo/base/erro.h"

namespace verbeta {

// O próprio computador: 127.0.0.0/8, ::1 e localhost.
Resultado<void> ValidarServidor(std::string_view endereco, bool httpLocal);

}  // namespace verbeta
