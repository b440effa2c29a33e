// Identificadores do núcleo: 16 bytes da fonte aleatória segura do sistema, em 32 dígitos hexadecimais minúsculos.
#pragma once

#include <cstdint>
#include <string>

namespace verbeta {

std::string NovoID();

// Número aleatório da mesma fonte, para nomes temporários.
std::uint64_t AleatorioSeguro();

}  // namespace verbeta
