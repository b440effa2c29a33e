// Identificadores do núcleo: 16 bytes da fonte aleatória segura do sistema, em 32 dígitos hexadecimais minúsculos;
// e os nomes aleatórios de temporários.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "nucleo/base/erro.h"

namespace verbeta {

std::string NovoID();

// Número aleatório da mesma fonte, para nomes temporários.
std::uint64_t AleatorioSeguro();

// Os bytes em dígitos hexadecimais minúsculos, dois por byte.
std::string Hex(const unsigned char* bytes, std::size_t tamanho);

// Cria `pasta / (prefixo + dígitos aleatórios + sufixo)` com `criar`, que devolve 0 ou o errno da falha;
// enquanto o nome já existir (EEXIST) tenta outro, até 100 vezes. A outra falha vira "<operacao> <caminho>: ...".
Resultado<std::filesystem::path> CriarComNomeAleatorio(const std::filesystem::path& pasta, std::string_view prefixo,
                                                       std::string_view sufixo, std::string_view operacao,
                                                       const std::function<int(const std::filesystem::path&)>& criar);

}  // namespace verbeta
