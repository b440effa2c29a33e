// Medidas de abrir (ler + decodificar + validar) e salvar (codificar + gravação atômica) documentos grandes.
//
// Uso: bench_documento [pasta]. Gera um documento de ~24 MB (20.000 falas, 150.000 palavras cronometradas) e
// outro de ~64 MiB, e mede cada operação num processo filho próprio, para que o pico de memória (ru_maxrss)
// seja só o dela (VmHWM). Imprime tempo médio de 5 repetições e o pico de memória em relação ao tamanho do arquivo.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "nucleo/documento/documento_json.h"
#include "nucleo/documento/gravar_atomico.h"
#include "nucleo/documento/repositorio.h"
#include "testes/suporte/documentos.h"

namespace fs = std::filesystem;
using namespace verbeta;

namespace {

constexpr int kRepeticoes = 5;

double Agora() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Pico de memória residente deste processo (VmHWM; ru_maxrss herdaria o pico de antes do exec).
long PicoKiB() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  char linha[256];
  long kib = 0;
  while (f && std::fgets(linha, sizeof linha, f))
    if (std::sscanf(linha, "VmHWM: %ld kB", &kib) == 1) break;
  if (f) std::fclose(f);
  return kib;
}

// Roda no processo filho: mede a operação e imprime uma linha.
int Medir(const std::string& operacao, const fs::path& arquivo) {
  const long base = PicoKiB();
  const double tamanhoMiB = static_cast<double>(fs::file_size(arquivo)) / (1 << 20);
  double total = 0;
  if (operacao == "abrir") {
    for (int i = 0; i < kRepeticoes; ++i) {
      double t0 = Agora();
      auto doc = Repositorio::AbrirArquivo(arquivo);
      total += Agora() - t0;
      if (!doc) return std::fprintf(stderr, "%s\n", doc.error().texto().c_str()), 1;
    }
  } else {
    auto doc = Repositorio::AbrirArquivo(arquivo);
    if (!doc) return 1;
    const long depoisDeAbrir = PicoKiB();
    for (int i = 0; i < kRepeticoes; ++i) {
      double t0 = Agora();
      auto texto = CodificarDocumento(doc->Doc);
      if (!texto || !GravarAtomico(arquivo.parent_path() / "salvo.vbt", *texto)) return 1;
      total += Agora() - t0;
    }
    std::printf("%-6s %7.1f MiB  %8.1f ms  pico de memória além do documento aberto: %.1f MiB\n", operacao.c_str(),
                tamanhoMiB, total / kRepeticoes, static_cast<double>(PicoKiB() - depoisDeAbrir) / 1024);
    return 0;
  }
  const double picoMiB = static_cast<double>(PicoKiB() - base) / 1024;
  std::printf("%-6s %7.1f MiB  %8.1f ms  pico de memória: %.1f MiB (%.2fx o arquivo)\n", operacao.c_str(), tamanhoMiB,
              total / kRepeticoes, picoMiB, picoMiB / tamanhoMiB);
  return 0;
}

void EmFilho(const char* programa, const std::string& operacao, const fs::path& arquivo) {
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    execl(programa, programa, "--medir", operacao.c_str(), arquivo.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--medir") return Medir(argv[2], argv[3]);
  fs::path pasta = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "verbeta-bench-documentos";
  fs::create_directories(pasta);
  struct Caso {
    const char* nome;
    std::size_t falas;
  } casos[] = {{"24mb.vbt", 20'000}, {"64mib.vbt", 53'500}};
  for (const auto& c : casos) {
    auto arquivo = pasta / c.nome;
    if (!GravarAtomico(arquivo, *CodificarDocumento(teste::DocumentoGrande(c.falas)))) return 1;
    EmFilho(argv[0], "abrir", arquivo);
    EmFilho(argv[0], "salvar", arquivo);
  }
  fs::remove_all(pasta);
  return 0;
}
