// O orçamento de memória do núcleo: heap pequeno, memória livre devolvida ao sistema cedo.
#pragma once

#include <cstddef>

namespace verbeta {

inline constexpr std::size_t kOrcamentoMemoria = 32u << 20;

// Ajusta o alocador para segurar o heap perto do orçamento: poucas arenas, blocos grandes em mapeamentos
// próprios (devolvidos ao liberar) e devolução do topo livre do heap. É uma meta, não um teto.
void DefinirOrcamentoMemoria(std::size_t bytes);

// Devolve ao sistema toda a memória livre do heap.
void DevolverMemoriaLivre();

// A memória residente do processo em bytes (VmRSS), ou 0 quando não se sabe.
std::size_t MemoriaResidente();

}  // namespace verbeta
