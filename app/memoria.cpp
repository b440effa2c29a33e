// Ajustes do alocador da glibc para o orçamento de memória.
#include "app/memoria.h"

#include <malloc.h>

#include <fstream>
#include <string>

namespace verbeta {

void DefinirOrcamentoMemoria(std::size_t bytes) {
  // Cada arena extra guarda sua própria memória livre; duas bastam para os poucos fios do núcleo.
  mallopt(M_ARENA_MAX, 2);
  // Blocos a partir de 1/128 do orçamento vão para mapeamentos próprios e voltam ao sistema no free.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes / 128));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(bytes / 32));
}

void DevolverMemoriaLivre() { malloc_trim(0); }

std::size_t MemoriaResidente() {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha)) {
    if (linha.starts_with("VmRSS:")) return std::stoull(linha.substr(6)) * 1024;
  }
  return 0;
}

}  // namespace verbeta
