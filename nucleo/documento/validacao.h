// Validação de documentos e das opções de trabalhos novos; sem efeitos colaterais.
#pragma once

#include <cstddef>
#include <string_view>

#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"

namespace verbeta {

// Maior título de documento ou trabalho, em bytes.
inline constexpr std::size_t kMaxTitulo = 800;

// A regra dos identificadores: 1 a 100 letras ASCII, dígitos, "_" ou "-".
bool IdentificadorValido(std::string_view id);

Resultado<void> ValidarNovo(const NovoTrabalho& novo);
Resultado<void> ValidarDocumento(const Documento& documento);

}  // namespace verbeta
