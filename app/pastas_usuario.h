// As pastas do usuário no Linux: a pasta de dados do Verbeta e a pasta Documentos.
#pragma once

#include <filesystem>

#include "nucleo/base/erro.h"

namespace verbeta {

// LOCALAPPDATA quando definida, senão $XDG_DATA_HOME, senão ~/.local/share; mais "Verbeta".
// Sem nenhuma delas o caminho fica relativo, como a variável sem verificação.
std::filesystem::path PastaDadosPadrao();

// XDG_DOCUMENTS_DIR, senão a entrada DOCUMENTS de ~/.config/user-dirs.dirs, senão $HOME/Documents.
// Sem HOME: "Não foi possível localizar a pasta Documentos do Windows.", o texto que a interface conhece.
Resultado<std::filesystem::path> PastaDocumentosUsuario();

}  // namespace verbeta
