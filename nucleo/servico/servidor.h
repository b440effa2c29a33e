// A regra dos endereços do serviço: HTTPS sempre; HTTP só para o próprio computador em modo de desenvolvimento.
#pragma once

#include <string_view>

#include "nucleo/base/erro.h"

namespace verbeta {

Resultado<void> ValidarServidor(std::string_view endereco, bool desenvolvimento);

}  // namespace verbeta
