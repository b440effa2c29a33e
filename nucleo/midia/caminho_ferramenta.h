// Como um caminho do usuário é passado às ferramentas de mídia.
#pragma once

#include <filesystem>
#include <string>

namespace verbeta {

// O caminho absoluto: um nome relativo como "-x.mp3" ou "concat:a.mp3" seria lido pelas ferramentas
// como opção ou protocolo, e não como o arquivo.
std::string CaminhoParaFerramenta(const std::filesystem::path& caminho);

}  // namespace verbeta
