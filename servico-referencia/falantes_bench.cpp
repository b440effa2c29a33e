// Medidas dos falantes entre peças: a junção de um trabalho de 2 horas com falantes em 12 peças sobrepostas, e a
// memória residente do serviço (processo à parte) enquanto envia ao motor de pedido único uma gravação de 2 horas.
// Só imprime números.
//
//   build/bench_falantes [PASTA_DO_BUILD]   (padrão: build/, onde estão servico-referencia e motor-substituto)
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "nucleo/api/cliente.h"
#include "nucleo/base/id.h"
#include "nucleo/base/processo.h"
#include "servico-referencia/juntar_pecas.h"
#include "testes/suporte/medidas_bench.h"
#include "testes/suporte/pasta_temporaria.h"

namespace {

using namespace verbeta;
using namespace verbeta::referencia;
using Relogio = std::chrono::steady_clock;

// 12 peças de 630 s (600 próprios e 30 repetidos da anterior), uma fala a cada 5 s com 12 palavras, quatro
// vozes que cada peça rotula na ordem em que as ouve.
std::vector<RespostaPeca> PecasDeDuasHoras() {
  std::vector<RespostaPeca> pecas;
  const char* rotulos = "ABCD";
  for (int k = 0; k < 12; ++k) {
    RespostaPeca p;
    p.inicioS = k == 0 ? 0 : 600.0 * k - 30;
    p.fimS = 600.0 * (k + 1);
    p.resultado.Falantes.emplace();
    p.resultado.Segmentos.emplace();
    for (int v = 0; v < 4; ++v) p.resultado.Falantes->push_back({std::string(1, rotulos[v]), "Falante " + std::to_string(v + 1), ""});
    for (double t = 0; t + 4.5 <= p.fimS - p.inicioS; t += 5) {
      const int voz = static_cast<int>((p.inicioS + t) / 5) % 4;
      Segmento s{"s" + std::to_string(p.resultado.Segmentos->size() + 1), std::string(1, rotulos[(voz + k) % 4]), t,
                 t + 4.5, "uma fala de doze palavras para medir a junção das peças do trabalho", {}, false};
      for (int w = 0; w < 12; ++w) s.Palavras.push_back({"palavra", t + w * 0.375, t + (w + 1) * 0.375, 0.9});
      p.resultado.Segmentos->push_back(std::move(s));
    }
    pecas.push_back(std::move(p));
  }
  return pecas;
}

void MedirJuncao() {
  const auto pecas = PecasDeDuasHoras();
  std::vector<double> ms;
  std::size_t falas = 0, falantes = 0;
  for (int i = 0; i < 15; ++i) {
    auto t0 = Relogio::now();
    auto junto = JuntarPecas(pecas, true);
    ms.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
    falas = junto.Segmentos->size();
    falantes = junto.Falantes->size();
  }
  std::ranges::sort(ms);
  std::printf("junção de 2 h em 12 peças sobrepostas (%zu falas, %zu falantes): mediana %.1f ms, mínimo %.1f ms, máximo %.1f ms\n",
              falas, falantes, ms[ms.size() / 2], ms.front(), ms.back());
}

// VmRSS e VmHWM (KiB) de um processo.
std::pair<long, long> Memoria(pid_t pid) {
  const std::string processo = std::to_string(pid);
  return {teste::StatusKiB("VmRSS", processo), teste::StatusKiB("VmHWM", processo)};
}

struct Filho {
  pid_t pid = -1;
  std::string primeiraLinha;
  ~Filho() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Inicia o programa com a saída num tubo e lê a primeira linha (o endereço).
bool Iniciar(Filho& f, const std::vector<std::string>& argv, const std::vector<std::string>& ambiente = {}) {
  int tubo[2];
  if (::pipe(tubo) != 0) return false;
  f.pid = ::fork();
  if (f.pid == 0) {
    ::dup2(tubo[1], 1);
    ::close(tubo[0]);
    for (const auto& a : ambiente) ::putenv(const_cast<char*>(a.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(tubo[1]);
  char c;
  while (::read(tubo[0], &c, 1) == 1 && c != '\n') f.primeiraLinha += c;
  // O resto da saída é pouca; o tubo fica aberto até o fim para o filho não receber SIGPIPE.
  return !f.primeiraLinha.empty();
}

void MedirEnvio(const std::string& build) {
  teste::PastaTemporaria pasta;
  // 2 horas de Opus a 32 kbit/s: 28,8 MB. O substituto não decodifica, então os bytes podem ser quaisquer.
  const auto audio = pasta / "duas-horas.ogg";
  {
    std::ofstream f(audio, std::ios::binary);
    std::mt19937 aleatorio(7);
    std::string bloco(1 << 20, '\0');
    f << "OggS";
    for (int i = 0; i < 28; ++i) {
      for (auto& b : bloco) b = static_cast<char>(aleatorio());
      f.write(bloco.data(), static_cast<std::streamsize>(bloco.size()));
    }
  }
  Filho motor, servico;
  if (!Iniciar(motor, {build + "/motor-substituto", "--chave", "k", "--modelo", "nova-3"})) {
    std::printf("memória do envio: o substituto do motor não iniciou\n");
    return;
  }
  std::string chave = "VBT_MOTOR_CHAVE=k";
  if (!Iniciar(servico, {build + "/servico-referencia", "--fila", "0", "--passos", "0", "--pasta", (pasta / "s").string(),
                         "--motor", "deepgram", "--motor-url", motor.primeiraLinha},
               {chave})) {
    std::printf("memória do envio: o serviço não iniciou\n");
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto [rssParado, picoParado] = Memoria(servico.pid);
  const auto MiB = [](long kib) { return static_cast<double>(kib) / 1024.0; };
  Cliente cliente(servico.primeiraLinha, "");
  cliente.intervalo = std::chrono::milliseconds(50);
  auto t0 = Relogio::now();
  auto id = cliente.Enviar(Contexto::Raiz(), {}, audio, Opcoes{.SepararFalantes = true, .DuracaoS = 7200}, NovoID());
  auto t = id ? cliente.Acompanhar(Contexto::Raiz(), {}, *id) : Resultado<Trabalho>(Falha(id.error()));
  const double s = std::chrono::duration<double>(Relogio::now() - t0).count();
  const auto [rss, pico] = Memoria(servico.pid);
  std::printf("envio de 2 h (%.1f MB) ao motor de pedido único: %s em %.1f s; memória do serviço parado %.1f MiB, "
              "pico %.1f MiB (+%.1f MiB), depois %.1f MiB\n",
              28.0 * 1.048576, t ? "pronto" : t.error().texto().c_str(), s, MiB(rssParado), MiB(pico),
              MiB(pico - picoParado), MiB(rss));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string build = argc > 1 ? argv[1] : "build";
  MedirJuncao();
  MedirEnvio(build);
  return 0;
}
