// Apoio dos programas de medida: tempo de relógio, mediana, CPU do processo e dos filhos, e rodar uma ferramenta.
//
// Só cabeçalho, para os *_bench.cpp; nada aqui é verificado contra um limite.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "nucleo/base/processo.h"

namespace verbeta::teste {

inline double Segundos(const std::function<void()>& fn) {
  const auto inicio = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

inline double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// CPU (usuário + sistema) deste processo (RUSAGE_SELF) ou dos filhos já colhidos (RUSAGE_CHILDREN): no computador
// compartilhado, mais estável que o tempo de relógio.
inline double Cpu(int quem) {
  rusage uso{};
  getrusage(quem, &uso);
  return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
         static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// Roda a ferramenta até o fim, jogando fora a saída; true quando ela terminou bem.
inline bool RodarAteOFim(const std::filesystem::path& programa, const std::vector<std::string>& args) {
  auto p = Processo::Criar();
  if (!p || !p->Iniciar(Contexto::Raiz(), programa, args)) return false;
  auto saida = p->LerTudo(1 << 20);
  auto fim = p->Esperar();
  return saida && fim && fim->Sucesso();
}

}  // namespace verbeta::teste
