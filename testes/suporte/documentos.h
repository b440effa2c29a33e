// Documentos de exemplo válidos para os testes, pequenos e grandes.
#pragma once

#include <cstddef>
#include <string>

#include "nucleo/documento/documento.h"

namespace verbeta::teste {

// Um documento válido com dois falantes e três falas (uma com palavras, uma conferida).
Documento DocumentoValido();
// Um documento válido com `falas` falas de cerca de 7,5 palavras cronometradas cada.
Documento DocumentoGrande(std::size_t falas);

// Um objeto cujo membro "extra" (ignorado por todos os leitores) aninha `niveis` listas e objetos alternados
// (profundidade total niveis + 1).
std::string JsonAninhado(std::size_t niveis);

}  // namespace verbeta::teste
