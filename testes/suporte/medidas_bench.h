// Apoio dos programas de medida: tempo de relógio, mediana, CPU do processo e dos filhos, e rodar uma ferramenta.
//
// Só cabeçalho, para os *_bench.cpp; nada aqui é verificado contra um limite.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "nucleo/base/processo.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/midia_servico.h"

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

// Um campo de /proc/<processo>/status em KiB (VmRSS, VmHWM); 0 se o campo não existe.
inline long StatusKiB(const std::string& campo, const std::string& processo = "self") {
  std::ifstream status("/proc/" + processo + "/status");
  std::string nome;
  long valor = 0;
  while (status >> nome) {
    if (nome == campo + ":") {
      status >> valor;
      return valor;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// Roda a ferramenta até o fim, jogando fora a saída; true quando ela terminou bem.
inline bool RodarAteOFim(const std::filesystem::path& programa, const std::vector<std::string>& args) {
  auto p = Processo::Criar();
  if (!p || !p->Iniciar(Contexto::Raiz(), programa, args)) return false;
  auto saida = p->LerTudo(1 << 20);
  auto fim = p->Esperar();
  return saida && fim && fim->Sucesso();
}

// O ffmpeg e o ffprobe do sistema; nullopt (com o motivo no erro padrão) quando faltam.
inline std::optional<MidiaServico> MidiaDoSistema() {
  auto ferramentas = FerramentasDoSistema(Contexto::Raiz());
  if (!ferramentas) {
    std::fprintf(stderr, "%s\n", ferramentas.error().texto().c_str());
    return std::nullopt;
  }
  return MidiaServico{ferramentas->Ffmpeg, ferramentas->Ffprobe};
}

// A gravação de medida `nome` em /tmp/verbeta-bench-midia, gerada uma vez por `gerar` (que recebe um caminho
// temporário na mesma pasta); nullopt quando a geração falha.
inline std::optional<std::filesystem::path> GravacaoDeMedida(const std::string& nome,
                                                             const std::function<bool(const std::filesystem::path&)>& gerar) {
  const std::filesystem::path pasta = "/tmp/verbeta-bench-midia";
  std::filesystem::create_directories(pasta);
  const auto gravacao = pasta / nome;
  if (std::filesystem::exists(gravacao)) return gravacao;
  std::printf("gerando %s ...\n", gravacao.c_str());
  std::fflush(stdout);
  const auto temporario = pasta / ("gerando-" + nome);
  if (!gerar(temporario)) {
    std::fprintf(stderr, "não foi possível gerar a gravação\n");
    return std::nullopt;
  }
  std::filesystem::rename(temporario, gravacao);
  return gravacao;
}

// `a` e `b`, `repeticoes` vezes, em ordem alternada: o aquecimento do disco e da CPU não favorece um dos lados.
inline void Alternar(int repeticoes, const std::function<void()>& a, const std::function<void()>& b) {
  for (int i = 0; i < repeticoes; ++i) {
    (i % 2 == 0 ? a : b)();
    (i % 2 == 0 ? b : a)();
  }
}

}  // namespace verbeta::teste
