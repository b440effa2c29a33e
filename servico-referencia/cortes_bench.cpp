// Medidas do executor do serviço de referência: o corte de uma gravação preparada de 2 horas em peças e a
// memória residente do serviço enquanto 2 peças estão num motor lento. Só imprime números.
//
//   build/bench_cortes [PASTA]   (PASTA: onde gerar a gravação; padrão, uma pasta temporária)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nucleo/api/cliente.h"
#include "nucleo/base/processo.h"
#include "nucleo/midia/ferramentas.h"
#include "servico-referencia/cortador.h"
#include "servico-referencia/servico.h"
#include "testes/suporte/medidas_bench.h"

namespace {

using namespace verbeta;
using namespace verbeta::referencia;
using Relogio = std::chrono::steady_clock;

double Segundos(Relogio::duration d) { return std::chrono::duration<double>(d).count(); }

// Tempo de processador deste processo e dos filhos já esperados (o ffmpeg e o ffprobe), em segundos.
double Processador() {
  auto somar = [](int quem) {
    rusage r{};
    getrusage(quem, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
  };
  return somar(RUSAGE_SELF) + somar(RUSAGE_CHILDREN);
}

// VmRSS deste processo, em MiB.
double Residente() { return static_cast<double>(teste::StatusKiB("VmRSS")) / 1024.0; }

bool Rodar(const std::string& programa, const std::vector<std::string>& args) {
  auto p = Processo::Criar();
  if (!p || !p->Iniciar(Contexto::Raiz(), programa, args)) return false;
  auto fim = p->Esperar();
  if (!fim || !fim->Sucesso()) std::fprintf(stderr, "%s falhou: %s\n", programa.c_str(), p->Erros().c_str());
  return fim && fim->Sucesso();
}

// Segura as peças até o fim da medida, contando quantas estão no motor.
class MotorLento final : public Motor {
 public:
  Resultado<ResultadoTranscricao> Transcrever(const PedidoMotor& pedido, const Ctx& ctx) override {
    {
      std::lock_guard trava(mu_);
      ++noMotor_;
    }
    cv_.notify_all();
    ctx->EsperarCancelamento();
    (void)pedido;
    return Falha(ctx->Verificar().error());
  }
  bool Esperar(int pecas) {
    std::unique_lock trava(mu_);
    return cv_.wait_for(trava, std::chrono::minutes(5), [&] { return noMotor_ >= pecas; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int noMotor_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::error_code ec;
  std::filesystem::path pasta = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "bench_cortes";
  std::filesystem::create_directories(pasta, ec);
  auto ferramentas = FerramentasDoSistema(Contexto::Raiz());
  if (!ferramentas) {
    std::fprintf(stderr, "%s\n", ferramentas.error().texto().c_str());
    return 1;
  }

  // Duas horas de "fala" (ruído rosa) com uma pausa de 1 s a cada 20 s, preparadas como o aplicativo prepara.
  const double duracao = 7200;
  const auto audio = pasta / "duas-horas.ogg";
  if (!std::filesystem::exists(audio)) {
    std::printf("gerando %s...\n", audio.c_str());
    std::fflush(stdout);
    if (!Rodar("ffmpeg", {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                          "anoisesrc=color=pink:amplitude=0.3:sample_rate=16000:duration=7200", "-af",
                          "volume='lt(mod(t,20),19)':eval=frame", "-ac", "1", "-ar", "16000", "-c:a", "libopus",
                          "-b:a", "32k", audio.string()}))
      return 1;
  }
  const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(audio));
  std::printf("gravação: %.0f s, %.1f MB\n", duracao, static_cast<double>(bytes) / 1e6);

  for (std::int64_t limite : {10'000'000LL, 1'000'000LL}) {
    std::vector<double> tempos, cpu;
    std::size_t pecas = 0;
    for (int rodada = 0; rodada < 3; ++rodada) {
      const auto destino = pasta / "pecas";
      std::filesystem::remove_all(destino, ec);
      auto inicio = Relogio::now();
      const double cpuAntes = Processador();
      auto r = CortarAudio(Contexto::Raiz(), *ferramentas, audio, bytes, limite, ".ogg", destino);
      tempos.push_back(Segundos(Relogio::now() - inicio));
      cpu.push_back(Processador() - cpuAntes);
      if (!r) {
        std::fprintf(stderr, "corte falhou: %s\n", r.error().texto().c_str());
        return 1;
      }
      pecas = r->size();
    }
    std::sort(tempos.begin(), tempos.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("corte com limite de %lld MB: %zu peças, mediana %.2f s (mínimo %.2f s, máximo %.2f s); "
                "processador (serviço + ffmpeg/ffprobe) mediana %.2f s\n",
                static_cast<long long>(limite / 1'000'000), pecas, tempos[1], tempos[0], tempos[2], cpu[1]);
  }
  std::filesystem::remove_all(pasta / "pecas", ec);

  // Memória: o serviço neste processo; o envio, pelo cliente do núcleo (em blocos, sem o arquivo na memória).
  auto motor = std::make_shared<MotorLento>();
  ConfigServico config{.pasta = pasta / "servico", .motor = {.limiteBytes = 10'000'000, .paralelo = 2},
                       .motorProprio = motor};
  std::filesystem::remove_all(config.pasta, ec);
  auto servico = ServicoReferencia::Iniciar(config);
  if (!servico) return 1;
  const double ocioso = Residente();
  auto inicio = Relogio::now();
  Cliente cliente((*servico)->Endereco(), "");
  if (auto id = cliente.Enviar(Contexto::Raiz(), {}, audio, Opcoes{.DuracaoS = duracao}, "bench"); !id) {
    std::fprintf(stderr, "envio falhou: %s\n", id.error().texto().c_str());
    return 1;
  }
  if (!motor->Esperar(2)) return 1;
  const double comPecas = Residente();
  std::printf("serviço: residente ocioso %.1f MiB; com 2 peças no motor %.1f MiB (+%.1f MiB); envio e corte %.2f s\n",
              ocioso, comPecas, comPecas - ocioso, Segundos(Relogio::now() - inicio));
  (*servico)->Parar();
  return 0;
}
