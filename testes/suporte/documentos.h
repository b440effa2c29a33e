// Documentos de exemplo válidos para os testes, pequenos e grandes.
#pragma once

#include <cstddef>

#include "nucleo/documento/documento.h"

namespace verbeta::teste {

// Um documento válido com dois falantes e três falas (uma com palavras, uma conferida).
Documento DocumentoValido();
// Um documento válido com `falas` falas de cerca de 7,5 palavras cronometradas cada.
Documento DocumentoGrande(std::size_t falas);

}  // namespace verbeta::teste
