// Validação de documentos e das opções de trabalhos novos; sem efeitos colaterais.
#pragma once

#include <string_view>

#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"

namespace verbeta {

// A regra dos identificadores: 1 a 100 letras ASCII, dígitos, "_" ou "-".
bool IdentificadorValido(std::string_view id);

Resultado<void> ValidarNovo(const NovoTrabalho& novo);
Resultado<void> ValidarDocumento(const Documento& documento);

}  // namespace verbeta
