// Quais arquivos o Verbeta aceita como gravação, pela extensão do nome.
#pragma once

#include <string_view>

namespace verbeta {

// True quando a extensão (do último "." ao fim, sem "/" nem "\" depois dele), em minúsculas, é uma das
// aceitas: .asf .avi .m4a .mkv .mov .mp3 .mp4 .ogg .opus .wav .webm .wma .wmv.
bool ExtensaoAceita(std::string_view caminho);

}  // namespace verbeta
