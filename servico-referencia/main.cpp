// Entrada do serviço de referência: abre o servidor, escreve o endereço na primeira linha e espera SIGINT ou SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "servico-referencia/linha_comando.h"
#include "servico-referencia/servico.h"

int main(int argc, char** argv) {
  using namespace verbeta::referencia;
  std::vector<std::string> argumentos(argv + 1, argv + argc);
  if (!argumentos.empty() && (argumentos[0] == "--ajuda" || argumentos[0] == "--help")) {
    std::fputs(kUsoServico, stdout);
    return 0;
  }
  // A chave do motor sai do ambiente assim que lida: os programas que o serviço roda (ffmpeg) não a herdam.
  const char* chave = std::getenv("VBT_MOTOR_CHAVE");
  std::string chaveMotor = chave ? chave : "";
  ::unsetenv("VBT_MOTOR_CHAVE");
  auto config = LerLinhaComando(argumentos, std::getenv("VBT_SERVICO_TOKEN"), chave ? chaveMotor.c_str() : nullptr);
  if (!config) {
    std::fprintf(stderr, "servico-referencia: %s\n%s", config.error().texto().c_str(), kUsoServico);
    return 2;
  }

  // Os sinais são esperados por sigwait; bloqueados antes de criar os fios do servidor, que os herdam.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  auto servico = ServicoReferencia::Iniciar(std::move(*config));
  if (!servico) {
    std::fprintf(stderr, "servico-referencia: %s\n", servico.error().texto().c_str());
    return 1;
  }
  std::printf("%s\n", (*servico)->Endereco().c_str());
  std::fflush(stdout);

  int sinal = 0;
  sigwait(&sinais, &sinal);
  (*servico)->Parar();
  return 0;
}
