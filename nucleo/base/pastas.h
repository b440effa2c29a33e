// Criação de pastas com permissões só do dono (0700), como o núcleo grava tudo o que é do usuário.
#pragma once

#include <filesystem>

#include "nucleo/base/erro.h"

namespace verbeta {

// Cria a pasta e as que faltarem acima dela; uma pasta que já existe não é erro.
Resultado<void> CriarPastas(const std::filesystem::path& pasta);

}  // namespace verbeta
