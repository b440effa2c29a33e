// O laço do modo navegador: sinais como tentativas de fechar e a espera pela confirmação da página.
#include "shell/navegador.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "shell/anfitriao_local.h"
#include "shell/dialogos_roteiro.h"
#include "shell/eventos.h"
#include "shell/instancia.h"
#include "shell/servidor.h"

namespace verbeta {

namespace {

constexpr auto kEsperaConfirmacao = std::chrono::seconds(10);

int FalhaAoAbrir(const std::string& texto) {
  std::cerr << "Não foi possível abrir o Verbeta: " << texto << std::endl;
  return 0;
}

// Pedidos de fechar (sinais e o pedido de saída) e a decisão de sair, vistos pelo laço principal.
struct Controle {
  std::mutex mu;
  std::condition_variable cv;
  int tentativas = 0;  // guardado por mu
  bool sair = false;   // guardado por mu

  void Tentar() {
    {
      std::lock_guard trava(mu);
      ++tentativas;
    }
    cv.notify_all();
  }
};

// Os sinais chegam a qualquer fio (alguns nascem antes do main); o tratador só escreve neste tubo.
int tuboSinais[2] = {-1, -1};

void AoSinal(int) {
  char c = 1;
  (void)!::write(tuboSinais[1], &c, 1);
}

}  // namespace

int ExecutarNavegador(const OpcoesShell& opcoes, ConfiguracaoApp config, std::chrono::steady_clock::time_point inicio,
                      int escutaPedidos) {
  if (::pipe2(tuboSinais, O_CLOEXEC | O_NONBLOCK) != 0) return FalhaAoAbrir("não foi possível preparar os sinais.");
  struct sigaction acao{};
  acao.sa_handler = AoSinal;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = SA_RESTART;
  sigaction(SIGINT, &acao, nullptr);
  sigaction(SIGTERM, &acao, nullptr);

  std::unique_ptr<Dialogos> dialogos;
  if (!opcoes.respostasDialogos.empty()) {
    auto roteiro = DialogosRoteiro::Ler(opcoes.respostasDialogos);
    if (!roteiro) return FalhaAoAbrir(roteiro.error().texto());
    dialogos = std::move(*roteiro);
  } else {
    dialogos = std::make_unique<DialogosIndisponiveis>();
  }

  Controle controle;
  CentralEventos eventos;
  // O pedido de saída é uma tentativa de fechar como as outras: antesFechar decide.
  AnfitriaoLocal anfitriao(eventos, *dialogos, [&controle] { controle.Tentar(); });
  App app(std::move(config), anfitriao, inicio);
  if (!opcoes.arquivo.empty()) app.PedirAbertura(opcoes.arquivo);
  // Sem janela para trazer à frente: de outra partida só vale o documento pedido.
  ReceptorPedidos pedidos(escutaPedidos, [&app](PedidoInstancia pedido) {
    if (!pedido.arquivo.empty()) app.PedirAbertura(std::move(pedido.arquivo));
  });
  ServidorLocal servidor(app, eventos);
  if (auto ok = servidor.Iniciar(opcoes.porta); !ok) return FalhaAoAbrir(ok.error().texto());
  std::cout << servidor.Endereco() << std::endl;

  Ctx ctx = Contexto::Raiz();
  std::jthread partida([&app, ctx] { app.startup(ctx); });
  std::jthread receptor([&controle](std::stop_token parar) {
    while (!parar.stop_requested()) {
      pollfd p{tuboSinais[0], POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char lidos[16];
      while (::read(tuboSinais[0], lidos, sizeof lidos) > 0) controle.Tentar();
    }
  });

  std::optional<std::chrono::steady_clock::time_point> prazo;
  std::unique_lock trava(controle.mu);
  while (!controle.sair) {
    if (prazo) {
      controle.cv.wait_until(trava, *prazo, [&] { return controle.tentativas > 0; });
    } else {
      controle.cv.wait(trava, [&] { return controle.tentativas > 0; });
    }
    if (controle.tentativas > 0) {
      controle.tentativas = 0;
      trava.unlock();
      bool manter = app.antesFechar();
      trava.lock();
      if (!manter) {
        controle.sair = true;
      } else {
        prazo = std::chrono::steady_clock::now() + kEsperaConfirmacao;
      }
    } else if (prazo && std::chrono::steady_clock::now() >= *prazo) {
      // Ninguém para confirmar: fecha. Com uma página conectada, espera por ela mais um pouco.
      if (eventos.Conectados() == 0) {
        controle.sair = true;
      } else {
        prazo = std::chrono::steady_clock::now() + kEsperaConfirmacao;
      }
    }
  }
  trava.unlock();

  partida.join();
  app.shutdown();
  servidor.Parar();
  ctx->Cancelar();
  return 0;
}

}  // namespace verbeta
