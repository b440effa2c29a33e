// Extensões de gravação aceitas: áudio e vídeo que o preparador sabe converter.
#pragma once

#include <string_view>

namespace verbeta {

// A extensão é o texto do último "." ao fim, desde que nenhuma barra venha depois; comparada sem caixa.
bool ExtensaoAceita(std::string_view caminho);

}  // namespace verbeta
