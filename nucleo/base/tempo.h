// Carimbos de tempo RFC 3339 em UTC, como o núcleo os grava nos documentos.
#pragma once

#include <chrono>
#include <string>

namespace verbeta {

// "2025-03-04T12:05:09.5Z": fração de até nove dígitos sem zeros à direita, nenhuma quando zero.
std::string Rfc3339(std::chrono::system_clock::time_point quando);
std::string AgoraRfc3339();

}  // namespace verbeta
