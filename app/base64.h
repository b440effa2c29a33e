// Base64 padrão com preenchimento, para o conteúdo das exportações que a interface envia.
#pragma once

#include <string>
#include <string_view>

#include "nucleo/base/erro.h"

namespace verbeta {

// Decodifica; quebras de linha (\r, \n) são ignoradas. Texto malformado dá o erro
// "illegal base64 data at input byte N", com N a posição do primeiro caractere que não cabe.
Resultado<std::string> DecodificarBase64(std::string_view texto);

}  // namespace verbeta
