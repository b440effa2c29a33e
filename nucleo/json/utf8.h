// UTF-8 dos textos gravados e lidos: bytes inválidos viram U+FFFD, um por byte.
#pragma once

#include <string>
#include <string_view>

namespace verbeta::json {

// Comprimento da sequência UTF-8 válida que começa em texto[i], ou 0 quando inválida.
std::size_t SequenciaUtf8(std::string_view texto, std::size_t i);

// O texto com cada byte que não forma UTF-8 válido trocado por U+FFFD.
std::string CorrigirUtf8(std::string_view texto);

}  // namespace verbeta::json
