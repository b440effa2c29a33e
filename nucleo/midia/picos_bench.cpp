// Medidas dos picos da forma de onda de uma gravação de duas horas, contra o ffmpeg decodificando o mesmo arquivo
// para o nada (-f null) na mesma rodada.
//
// Uso: bench_picos [repeticoes]. Gera (uma vez) /tmp/verbeta-bench-midia/duas-horas.m4a (estéreo, AAC, 44,1 kHz)
// com o ffmpeg do sistema. Imprime as medianas, a razão entre as duas, a CPU de cada lado e quanto a memória do
// processo cresceu durante um cálculo (pico de RSS, zerado antes com /proc/self/clear_refs).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/midia_servico.h"
#include "nucleo/midia/picos.h"
#include "testes/suporte/medidas_bench.h"

namespace fs = std::filesystem;
using namespace verbeta;
using teste::Cpu;
using teste::Mediana;
using teste::RodarAteOFim;
using teste::Segundos;
using teste::StatusKiB;

namespace {

}  // namespace

int main(int argc, char** argv) {
  const int repeticoes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const auto sistema = teste::MidiaDoSistema();
  if (!sistema) return 1;
  const MidiaServico& servico = *sistema;
  const auto trecho = std::filesystem::path("/tmp/verbeta-bench-midia/trecho-um-minuto.m4a");
  // Fala de mentira: um tom que sobe e desce de volume a cada poucos segundos, nos dois canais. Um minuto
  // codificado e repetido sem recodificar: gerar duas horas por expressão levaria dezenas de minutos.
  const std::string onda = "(0.2+0.7*abs(sin(t/3)))*sin(2*PI*(180+40*sin(t))*t)";
  const auto gerada = teste::GravacaoDeMedida("duas-horas.m4a", [&](const fs::path& temporario) {
    return RodarAteOFim(servico.Ffmpeg, {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                         "aevalsrc='" + onda + "|" + onda + "':s=44100:d=60", "-c:a", "aac", "-b:a",
                                         "96k", trecho.string()}) &&
           RodarAteOFim(servico.Ffmpeg, {"-v", "error", "-nostdin", "-y", "-stream_loop", "119", "-i",
                                         trecho.string(), "-c", "copy", "-f", "mp4", temporario.string()});
  });
  if (!gerada) return 1;
  const fs::path gravacao = *gerada;
  std::printf("gravação: %s, %.1f MB, %d repetições (mediana)\n", gravacao.c_str(),
              static_cast<double>(fs::file_size(gravacao)) / 1e6, repeticoes);

  std::vector<double> picos, nulo, cpuNucleo, cpuFfmpeg, cpuNulo;
  std::size_t bytesArquivo = 0;
  auto pelosPicos = [&] {
    const double proprio = Cpu(RUSAGE_SELF), filhos = Cpu(RUSAGE_CHILDREN);
    picos.push_back(Segundos([&] {
      auto arquivo = servico.CalcularPicos(Contexto::Raiz(), gravacao);
      if (!arquivo) std::fprintf(stderr, "picos: %s\n", arquivo.error().texto().c_str());
      else bytesArquivo = arquivo->size();
    }));
    cpuNucleo.push_back(Cpu(RUSAGE_SELF) - proprio);
    cpuFfmpeg.push_back(Cpu(RUSAGE_CHILDREN) - filhos);
  };
  auto paraONada = [&] {
    const double filhos = Cpu(RUSAGE_CHILDREN);
    nulo.push_back(Segundos([&] {
      if (!RodarAteOFim(servico.Ffmpeg, {"-nostdin", "-hide_banner", "-loglevel", "error", "-i", gravacao.string(),
                                         "-map", "0:a:0", "-f", "null", "-"}))
        std::fprintf(stderr, "o ffmpeg para o nada falhou\n");
    }));
    cpuNulo.push_back(Cpu(RUSAGE_CHILDREN) - filhos);
  };
  teste::Alternar(repeticoes, pelosPicos, paraONada);
  std::printf("\npicos pelo núcleo      %8.3f s (CPU: ffmpeg %.3f s, núcleo %.3f s)\n", Mediana(picos),
              Mediana(cpuFfmpeg), Mediana(cpuNucleo));
  std::printf("ffmpeg -f null         %8.3f s (CPU: %.3f s)\n", Mediana(nulo), Mediana(cpuNulo));
  // Com a máquina dividida, o relógio mede sobretudo a espera pela CPU; a razão das CPUs é a que compara.
  std::printf("razão                  %8.3f× no relógio, %.3f× na CPU (meta: até 1,2×)\n", Mediana(picos) / Mediana(nulo),
              (Mediana(cpuFfmpeg) + Mediana(cpuNucleo)) / Mediana(cpuNulo));

  // Memória: o pico de RSS do processo durante um cálculo, acima do que ele já usava.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long antes = StatusKiB("VmRSS");
  std::string arquivo;
  if (auto r = servico.CalcularPicos(Contexto::Raiz(), gravacao)) arquivo = std::move(*r);
  const long pico = StatusKiB("VmHWM");
  auto lidos = LerPicos(arquivo);
  std::printf("\narquivo de picos       %8.2f MiB (%zu baldes)\n", static_cast<double>(bytesArquivo) / (1 << 20),
              lidos ? lidos->Maximos.size() : 0);
  std::printf("memória no cálculo     %8.2f MiB acima do uso anterior (meta: menos de 8 MiB)\n",
              static_cast<double>(pico - antes) / 1024);
  return 0;
}
