// Benchmark dos envios de 200 MiB pelo loopback: MB/s do envio retomável, do envio único e do curl --data-binary
// no mesmo arquivo, e o pico de memória do cliente em cada envio (perto de uma parte de 4 MiB).
//
// O serviço de referência roda num processo à parte (build/servico-referencia), para que a memória dele não
// entre na conta do cliente.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "nucleo/api/cliente.h"

namespace verbeta {
namespace {

constexpr std::int64_t kTamanho = 200 * 1024 * 1024;

// O arquivo de 200 MiB e o serviço de referência, criados uma vez para todos os benchmarks.
class Ambiente {
 public:
  static Ambiente& Uma() {
    static Ambiente a;
    return a;
  }
  const std::filesystem::path& arquivo() const { return arquivo_; }
  const std::string& endereco() const { return endereco_; }
  bool pronto() const { return !endereco_.empty(); }

  ~Ambiente() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all(pasta_, ec);
  }

 private:
  Ambiente() {
    std::string modelo = (std::filesystem::temp_directory_path() / "verbeta-bench-XXXXXX").string();
    if (!mkdtemp(modelo.data())) return;
    pasta_ = modelo;
    arquivo_ = pasta_ / "audio.ogg";
    std::ofstream saida(arquivo_, std::ios::binary);
    std::string bloco(1 << 20, '\0');
    for (std::int64_t i = 0; i < kTamanho / static_cast<std::int64_t>(bloco.size()); ++i) {
      for (std::size_t k = 0; k < bloco.size(); k += 64) bloco[k] = static_cast<char>(i + static_cast<std::int64_t>(k));
      saida.write(bloco.data(), static_cast<std::streamsize>(bloco.size()));
    }
    saida.close();

    auto executavel = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "servico-referencia";
    int canal[2];
    if (pipe(canal) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(canal[1], STDOUT_FILENO);
      close(canal[0]);
      std::string pasta = (pasta_ / "servico").string();
      execl(executavel.c_str(), executavel.c_str(), "--pasta", pasta.c_str(), "--fila", "0", "--passos", "0",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(canal[1]);
    char linha[256] = {};
    FILE* leitura = fdopen(canal[0], "r");
    if (leitura && std::fgets(linha, sizeof linha, leitura)) {
      endereco_ = linha;
      while (!endereco_.empty() && endereco_.back() == '\n') endereco_.pop_back();
    }
  }

  std::filesystem::path pasta_;
  std::filesystem::path arquivo_;
  std::string endereco_;
  pid_t pid_ = -1;
};

double LerStatusMiB(std::string_view campo) {
  std::ifstream status("/proc/self/status");
  std::string linha;
  while (std::getline(status, linha)) {
    if (linha.starts_with(campo)) return std::stod(linha.substr(campo.size())) / 1024.0;
  }
  return 0;
}
// Zera o pico de memória do processo (Linux: "5" em clear_refs), que passa a ser a memória de agora.
double base = 0;
void ZerarPico() {
  std::ofstream("/proc/self/clear_refs") << "5";
  base = LerStatusMiB("VmRSS:");
}
// Quanto o pico passou da memória de antes do envio, em MiB.
double PicoMiB() { return LerStatusMiB("VmHWM:") - base; }

void Figuras(benchmark::State& estado, double pico) {
  estado.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(kTamanho) * static_cast<double>(estado.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
  estado.counters["pico_acima_MiB"] = pico;
}

void EnvioRetomavel(benchmark::State& estado) {
  auto& a = Ambiente::Uma();
  if (!a.pronto()) return estado.SkipWithError("serviço de referência não iniciou");
  Cliente c(a.endereco(), "");
  double pico = 0;
  for (auto _ : estado) {
    ZerarPico();
    auto id = c.EnviarRetomavel(
        Contexto::Raiz(), [](const std::string&, std::int64_t, std::int64_t) -> Resultado<void> { return {}; },
        a.arquivo(), Opcoes{.DuracaoS = 60}, {}, {});
    pico = std::max(pico, PicoMiB());
    if (!id) return estado.SkipWithError(id.error().texto().c_str());
    estado.PauseTiming();
    (void)c.Apagar(Contexto::Raiz(), *id);
    estado.ResumeTiming();
  }
  Figuras(estado, pico);
}

void EnvioUnico(benchmark::State& estado) {
  auto& a = Ambiente::Uma();
  if (!a.pronto()) return estado.SkipWithError("serviço de referência não iniciou");
  Cliente c(a.endereco(), "");
  double pico = 0;
  int n = 0;
  for (auto _ : estado) {
    ZerarPico();
    auto id = c.Enviar(Contexto::Raiz(), {}, a.arquivo(), Opcoes{.DuracaoS = 60}, "bench-" + std::to_string(n++));
    pico = std::max(pico, PicoMiB());
    if (!id) return estado.SkipWithError(id.error().texto().c_str());
    estado.PauseTiming();
    (void)c.Apagar(Contexto::Raiz(), *id);
    estado.ResumeTiming();
  }
  Figuras(estado, pico);
}

// A referência: o mesmo arquivo numa parte só, com o programa curl.
void CurlDataBinary(benchmark::State& estado) {
  auto& a = Ambiente::Uma();
  if (!a.pronto()) return estado.SkipWithError("serviço de referência não iniciou");
  Cliente c(a.endereco(), "");
  for (auto _ : estado) {
    estado.PauseTiming();
    UploadPersistido criado;
    auto ok = c.JSON(
        Contexto::Raiz(), "POST", "/v1/uploads",
        [](json::EscritorJson& e) {
          e.InicioObjeto();
          e.Membro("bytes"), e.Inteiro(kTamanho);
          e.FimObjeto();
        },
        [&] { return DestinoDe(criado); });
    if (!ok) return estado.SkipWithError(ok.error().texto().c_str());
    std::string comando = "curl -sf -o /dev/null -X PATCH -H 'Content-Type: application/offset+octet-stream' "
                          "-H 'Upload-Offset: 0' --data-binary @" + a.arquivo().string() + " " + a.endereco() +
                          "/v1/uploads/" + criado.ID;
    estado.ResumeTiming();
    if (std::system(comando.c_str()) != 0) return estado.SkipWithError("curl falhou");
  }
  Figuras(estado, 0);
}

BENCHMARK(EnvioRetomavel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(EnvioUnico)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(CurlDataBinary)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace verbeta

BENCHMARK_MAIN();
