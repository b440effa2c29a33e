// build/motor-substituto: o substituto do motor de transcrição como programa, para testes de ponta a ponta.
//
// Uso: motor-substituto [--forma palavras|segmentos|falantes|vazia] [--chave K] [--modelo M] [--porta N]
//                       [--consultas N] [--falha ACAO]...
// Escreve a base da API (http://127.0.0.1:<porta>/v1) na primeira linha da saída e atende até receber
// SIGINT ou SIGTERM. GET /_registro devolve os pedidos recebidos; as transcrições de /v2 ficam no registro
// pelos seus pedidos (o DELETE com status 200 é a remoção).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "testes/suporte/motor_substituto.h"

int main(int argc, char** argv) {
  using namespace verbeta::teste;
  MotorSubstituto::Config config;
  std::vector<std::string> falhas;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool temValor = i + 1 < argc;
    auto valor = [&] { return std::string(argv[++i]); };
    if (arg == "--forma" && temValor) {
      auto forma = LerForma(valor());
      if (!forma) {
        std::cerr << "motor-substituto: " << forma.error().texto() << "\n";
        return 2;
      }
      config.forma = *forma;
    } else if (arg == "--chave" && temValor) {
      config.chave = valor();
    } else if (arg == "--modelo" && temValor) {
      config.modelo = valor();
    } else if (arg == "--consultas" && temValor) {
      config.consultas = std::stoi(valor());
    } else if (arg == "--porta" && temValor) {
      config.porta = std::stoi(valor());
    } else if (arg == "--falha" && temValor) {
      falhas.push_back(valor());
    } else {
      std::cerr << "motor-substituto: opção desconhecida: " << arg << "\n";
      return 2;
    }
  }

  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);  // antes dos fios do servidor, que herdam a máscara

  MotorSubstituto motor(config);
  if (auto ok = motor.Programar(falhas); !ok) {
    std::cerr << "motor-substituto: " << ok.error().texto() << "\n";
    return 2;
  }
  std::cout << motor.Url() << std::endl;
  int sinal = 0;
  sigwait(&sinais, &sinal);
  return 0;
}
