// Medidas da inspeção e da extração de uma gravação de uma hora, contra o ffprobe, o SHA-256 e o ffmpeg sozinhos.
//
// Uso: bench_midia [repeticoes]. Gera (uma vez) /tmp/verbeta-bench-midia/uma-hora.m4a com o ffmpeg do sistema.
// Imprime a mediana de cada medida, os bytes que o núcleo leu durante a inspeção (deve ser o tamanho do
// arquivo uma vez, mais a saída do ffprobe) e a CPU gasta pelo próprio núcleo durante a extração.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nucleo/base/sha256.h"
#include "nucleo/midia/argumentos.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/midia_servico.h"
#include "testes/suporte/medidas_bench.h"

namespace fs = std::filesystem;
using namespace verbeta;
using teste::Cpu;
using teste::Mediana;
using teste::RodarAteOFim;
using teste::Segundos;

namespace {

// Bytes lidos por chamadas de leitura deste processo até agora (rchar de /proc/self/io).
long long BytesLidos() {
  std::ifstream io("/proc/self/io");
  std::string nome;
  long long valor = 0;
  while (io >> nome >> valor)
    if (nome == "rchar:") return valor;
  return 0;
}

std::string Aspas(const std::string& texto) { return "'" + texto + "'"; }

}  // namespace

int main(int argc, char** argv) {
  const int repeticoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const auto sistema = teste::MidiaDoSistema();
  if (!sistema) return 1;
  const MidiaServico& servico = *sistema;
  const fs::path pasta = "/tmp/verbeta-bench-midia";
  const auto gerada = teste::GravacaoDeMedida("uma-hora.m4a", [&](const fs::path& temporario) {
    return RodarAteOFim(servico.Ffmpeg, {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                         "sine=frequency=220:sample_rate=44100:duration=3600", "-ac", "2", "-c:a",
                                         "aac", "-b:a", "96k", "-f", "mp4", temporario.string()});
  });
  if (!gerada) return 1;
  const fs::path gravacao = *gerada;
  const auto tamanho = static_cast<long long>(fs::file_size(gravacao));
  std::printf("gravação: %s, %.1f MB, %d repetições (mediana)\n", gravacao.c_str(), static_cast<double>(tamanho) / 1e6,
              repeticoes);

  std::vector<double> inspecao, sonda, sha;
  long long lidos = 0;
  double duracao = 0;
  for (int i = 0; i < repeticoes; ++i) {
    const long long antes = BytesLidos();
    inspecao.push_back(Segundos([&] {
      auto midia = servico.Inspecionar(Contexto::Raiz(), gravacao);
      if (midia) duracao = midia->DuracaoS;
    }));
    lidos = BytesLidos() - antes;
    const long long antesSonda = BytesLidos();
    sonda.push_back(Segundos([&] { RodarAteOFim(servico.Ffprobe, ArgumentosSondagem(gravacao.string())); }));
    // O kernel soma ao pai o que o filho colhido leu: desconta-se o ffprobe sozinho.
    lidos -= BytesLidos() - antesSonda;
    sha.push_back(Segundos([&] { (void)shaArquivo(Contexto::Raiz(), gravacao); }));
  }
  std::printf("\ninspeção            %8.3f s\n", Mediana(inspecao));
  std::printf("  ffprobe sozinho   %8.3f s\n", Mediana(sonda));
  std::printf("  SHA-256 sozinho   %8.3f s\n", Mediana(sha));
  std::printf("  lidos pelo núcleo %lld bytes (arquivo: %lld; %.3f vezes)\n", lidos, tamanho,
              static_cast<double>(lidos) / static_cast<double>(tamanho));

  const auto saida = pasta / "audio.ogg";
  const auto manual = pasta / "manual.ogg";
  std::string comando = Aspas(servico.Ffmpeg.string());
  for (const auto& a : ArgumentosExtracao(gravacao.string(), manual.string())) comando += " " + Aspas(a);
  comando += " > /dev/null 2>&1";

  std::vector<double> extracao, aMao, cpu, cpuFfmpeg, cpuAMao;
  int chamadas = 0;
  auto pelaExtracao = [&] {
    const double proprio = Cpu(RUSAGE_SELF), filhos = Cpu(RUSAGE_CHILDREN);
    extracao.push_back(Segundos([&] {
      (void)servico.Extrair(Contexto::Raiz(), gravacao, [&](double) { ++chamadas; }, duracao, saida);
    }));
    cpu.push_back(Cpu(RUSAGE_SELF) - proprio);
    cpuFfmpeg.push_back(Cpu(RUSAGE_CHILDREN) - filhos);
  };
  auto aMaoMesmo = [&] {
    const double filhos = Cpu(RUSAGE_CHILDREN);
    aMao.push_back(Segundos([&] {
      if (std::system(comando.c_str()) != 0) std::fprintf(stderr, "o ffmpeg à mão falhou\n");
    }));
    cpuAMao.push_back(Cpu(RUSAGE_CHILDREN) - filhos);
  };
  teste::Alternar(repeticoes, pelaExtracao, aMaoMesmo);
  std::printf("\nextração            %8.3f s (%d chamadas de progresso por extração)\n", Mediana(extracao),
              chamadas / repeticoes);
  std::printf("  ffmpeg à mão      %8.3f s\n", Mediana(aMao));
  std::printf("  diferença         %+8.3f s (%+.1f%%)\n", Mediana(extracao) - Mediana(aMao),
              100 * (Mediana(extracao) / Mediana(aMao) - 1));
  std::printf("  CPU do ffmpeg     %8.3f s (à mão: %.3f s)\n", Mediana(cpuFfmpeg), Mediana(cpuAMao));
  std::printf("  CPU do núcleo     %8.3f s por extração\n", Mediana(cpu));
  fs::remove(saida);
  fs::remove(manual);
  return 0;
}
