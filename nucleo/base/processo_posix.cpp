// Processo sobre posix_spawn: grupo próprio, canos O_CLOEXEC, SIGKILL ao grupo no cancelamento, e o lançador
// que faz o programa morrer junto com quem o iniciou.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "nucleo/base/processo.h"

extern char** environ;

namespace verbeta {

namespace {

void Fechar(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// O lançador que faz o programa morrer junto com o fio que o iniciou (vigia_main.cpp), ao lado do executável.
// Sem ele (instalação incompleta) o programa roda direto, como antes.
const std::filesystem::path& Lancador() {
  static const std::filesystem::path caminho = [] {
    std::error_code ec;
    auto proprio = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::path();
    auto lancador = proprio.parent_path() / "verbeta-filho";
    return ::access(lancador.c_str(), X_OK) == 0 ? lancador : std::filesystem::path();
  }();
  return caminho;
}

// Descritor onde o lançador conta a falha do exec.
constexpr int kDescritorEstado = 3;

// O que a ação de cancelamento compartilha com o Processo; ela pode rodar em outro fio a qualquer momento.
struct Compartilhado {
  std::mutex mu;
  pid_t pid = -1;          // guardado por mu
  bool colhido = false;    // guardado por mu; depois de colhido o pid pode ser de outro processo
  int acordarEscrita = -1; // guardado por mu; um byte aqui acorda a leitura em curso

  ~Compartilhado() { Fechar(acordarEscrita); }

  void Matar() {
    std::lock_guard trava(mu);
    if (pid > 0 && !colhido) ::kill(-pid, SIGKILL);
    if (acordarEscrita >= 0) {
      char b = 1;
      [[maybe_unused]] auto n = ::write(acordarEscrita, &b, 1);
    }
  }
};

}  // namespace

struct Processo::Estado {
  std::shared_ptr<Compartilhado> comp = std::make_shared<Compartilhado>();
  int saida = -1, saidaEscrita = -1;
  int erro = -1, erroEscrita = -1;
  int acordar = -1;
  bool iniciado = false;
  Ctx ctx;
  Contexto::Inscricao inscricao;

  std::vector<char> buf = std::vector<char>(2 * kMaxLinha);
  std::size_t ini = 0, fim = 0;  // bytes ainda não entregues: buf[ini, fim)
  bool descartando = false;      // no meio de uma linha longa demais
  std::string erros;

  ~Estado() {
    if (iniciado) {
      bool vivo;
      {
        std::lock_guard trava(comp->mu);
        vivo = !comp->colhido;
        if (vivo) ::kill(-comp->pid, SIGKILL);
        comp->colhido = true;
      }
      if (vivo) {
        while (::waitpid(comp->pid, nullptr, 0) < 0 && errno == EINTR) {
        }
      }
    }
    inscricao.Cancelar();
    for (int* fd : {&saida, &saidaEscrita, &erro, &erroEscrita, &acordar}) Fechar(*fd);
  }

  // Espera por dados de qualquer cano; devolve quando chegou algo na saída, quando ela terminou, ou, com
  // `tudo`, só quando os dois canos terminaram. Erro: cancelamento ou falha de leitura.
  Resultado<void> bombear(bool tudo) {
    for (;;) {
      if (tudo ? (saida < 0 && erro < 0) : saida < 0) return {};
      pollfd fds[3] = {{acordar, POLLIN, 0}, {saida, POLLIN, 0}, {erro, POLLIN, 0}};
      if (::poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        return Falha(ErroSistema(errno, "poll", ""));
      }
      if (fds[0].revents != 0) {
        if (auto ok = ctx->Verificar(); !ok) return ok;
        return Falha(Erro::Cancelado());
      }
      if (fds[2].revents != 0) {
        char bloco[16 * 1024];
        ssize_t n = ::read(erro, bloco, sizeof bloco);
        if (n < 0 && errno != EINTR && errno != EAGAIN) return Falha(ErroSistema(errno, "read", "stderr"));
        if (n == 0) Fechar(erro);
        if (n > 0 && erros.size() < kMaxErros)
          erros.append(bloco, std::min(static_cast<std::size_t>(n), kMaxErros - erros.size()));
      }
      if (fds[1].revents != 0) {
        // LerLinha sempre deixa espaço; ler 0 bytes seria tomado pelo fim da saída.
        if (fim == buf.size()) fim = ini = 0;
        ssize_t n = ::read(saida, buf.data() + fim, buf.size() - fim);
        if (n < 0) {
          if (errno == EINTR || errno == EAGAIN) continue;
          return Falha(ErroSistema(errno, "read", "stdout"));
        }
        if (n == 0) {
          Fechar(saida);
          // Morto pelo cancelamento, o programa fecha a saída antes de o byte de despertar chegar.
          if (auto ok = ctx->Verificar(); !ok) return ok;
        } else {
          fim += static_cast<std::size_t>(n);
        }
        if (!tudo) return {};
      }
    }
  }
};

Processo::Processo(std::unique_ptr<Estado> estado) : e_(std::move(estado)) {}
Processo::Processo(Processo&&) noexcept = default;
Processo& Processo::operator=(Processo&&) noexcept = default;
Processo::~Processo() = default;

Resultado<Processo> Processo::Criar() {
  auto e = std::make_unique<Estado>();
  int canos[3][2];
  for (int i = 0; i < 3; ++i) {
    if (::pipe2(canos[i], O_CLOEXEC) != 0) {
      int numero = errno;
      for (int j = 0; j < i; ++j) ::close(canos[j][0]), ::close(canos[j][1]);
      return Falha(ErroSistema(numero, "pipe", ""));
    }
  }
  e->saida = canos[0][0];
  e->saidaEscrita = canos[0][1];
  e->erro = canos[1][0];
  e->erroEscrita = canos[1][1];
  e->acordar = canos[2][0];
  // A ação de cancelamento não pode bloquear: um byte basta, os demais podem se perder.
  ::fcntl(canos[2][1], F_SETFL, O_NONBLOCK);
  e->comp->acordarEscrita = canos[2][1];
  return Processo(std::move(e));
}

Resultado<void> Processo::Iniciar(const Ctx& ctx, const std::filesystem::path& programa,
                                  const std::vector<std::string>& argumentos) {
  if (e_->iniciado || e_->saidaEscrita < 0) return Falha(Erro::Sistema("processo já iniciado"));
  std::vector<std::string> textos;
  textos.reserve(argumentos.size() + 1);
  textos.push_back(programa.string());
  textos.insert(textos.end(), argumentos.begin(), argumentos.end());
  // Com o lançador: "verbeta-filho <pid> <descritor de estado> programa argumentos...".
  const std::filesystem::path& lancador = Lancador();
  int estado[2] = {-1, -1};
  if (!lancador.empty()) {
    if (::pipe2(estado, O_CLOEXEC) != 0) return Falha(ErroSistema(errno, "pipe", ""));
    textos.insert(textos.begin(), {lancador.string(), std::to_string(::getpid()), std::to_string(kDescritorEstado)});
  }
  std::vector<char*> argv;
  for (auto& t : textos) argv.push_back(t.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t acoes;
  posix_spawn_file_actions_init(&acoes);
  posix_spawn_file_actions_addopen(&acoes, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&acoes, e_->saidaEscrita, 1);
  posix_spawn_file_actions_adddup2(&acoes, e_->erroEscrita, 2);
  if (estado[1] >= 0) posix_spawn_file_actions_adddup2(&acoes, estado[1], kDescritorEstado);

  // Grupo próprio para matar netos junto; sinais no padrão, qualquer que seja o estado deste processo.
  posix_spawnattr_t atributos;
  posix_spawnattr_init(&atributos);
  posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setpgroup(&atributos, 0);
  sigset_t vazio, padrao;
  sigemptyset(&vazio);
  posix_spawnattr_setsigmask(&atributos, &vazio);
  sigemptyset(&padrao);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM}) sigaddset(&padrao, s);
  posix_spawnattr_setsigdefault(&atributos, &padrao);

  pid_t pid = -1;
  const bool comBarra = programa.string().find('/') != std::string::npos;
  int rc = !lancador.empty() ? ::posix_spawn(&pid, lancador.c_str(), &acoes, &atributos, argv.data(), environ)
           : comBarra        ? ::posix_spawn(&pid, programa.c_str(), &acoes, &atributos, argv.data(), environ)
                             : ::posix_spawnp(&pid, programa.c_str(), &acoes, &atributos, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acoes);
  posix_spawnattr_destroy(&atributos);
  // As pontas de escrita ficam só com o filho: sem isso o fim da saída nunca chegaria.
  Fechar(e_->saidaEscrita);
  Fechar(e_->erroEscrita);
  Fechar(estado[1]);
  if (rc == 0 && estado[0] >= 0) {
    // O estado fecha vazio quando o exec do programa deu certo; senão traz o errno dele.
    int numero = 0;
    ssize_t n;
    while ((n = ::read(estado[0], &numero, sizeof numero)) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof numero)) {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      rc = numero;
    }
  }
  Fechar(estado[0]);
  if (rc != 0) return Falha(ErroSistema(rc, "posix_spawn", programa.string()));

  {
    std::lock_guard trava(e_->comp->mu);
    e_->comp->pid = pid;
  }
  e_->iniciado = true;
  e_->ctx = ctx;
  // Já cancelado: a ação roda agora mesmo e mata o que acabou de nascer.
  e_->inscricao = ctx->AoCancelar([comp = e_->comp] { comp->Matar(); });
  return {};
}

Resultado<std::optional<std::string_view>> Processo::LerLinha() {
  Estado& e = *e_;
  for (;;) {
    const char* inicio = e.buf.data() + e.ini;
    const std::size_t pendente = e.fim - e.ini;
    if (const void* nl = std::memchr(inicio, '\n', pendente)) {
      std::size_t tamanho = static_cast<std::size_t>(static_cast<const char*>(nl) - inicio);
      e.ini += tamanho + 1;
      if (e.descartando) {
        e.descartando = false;
        continue;
      }
      if (tamanho > 0 && inicio[tamanho - 1] == '\r') --tamanho;
      return std::optional<std::string_view>(std::string_view(inicio, tamanho));
    }
    if (e.descartando) {
      e.ini = e.fim = 0;
    } else if (pendente >= kMaxLinha) {
      e.ini += kMaxLinha;
      e.descartando = true;
      return std::optional<std::string_view>(std::string_view(inicio, kMaxLinha));
    }
    if (e.saida < 0) {
      if (e.fim == e.ini) return std::optional<std::string_view>();
      std::string_view resto(e.buf.data() + e.ini, e.fim - e.ini);
      e.ini = e.fim;
      return std::optional<std::string_view>(resto);
    }
    if (e.ini > 0) {
      std::memmove(e.buf.data(), e.buf.data() + e.ini, e.fim - e.ini);
      e.fim -= e.ini;
      e.ini = 0;
    }
    if (!e.iniciado) return Falha(Erro::Sistema("processo não iniciado"));
    if (auto ok = e.bombear(false); !ok) return Falha(ok.error());
  }
}

Resultado<std::string> Processo::LerTudo(std::size_t limite) {
  Estado& e = *e_;
  std::string texto;
  for (;;) {
    std::size_t cabe = std::min(e.fim - e.ini, limite - texto.size());
    texto.append(e.buf.data() + e.ini, cabe);
    e.ini = e.fim = 0;
    if (e.saida < 0) return texto;
    if (!e.iniciado) return Falha(Erro::Sistema("processo não iniciado"));
    if (auto ok = e.bombear(false); !ok) return Falha(ok.error());
  }
}

Resultado<std::string_view> Processo::LerBloco() {
  Estado& e = *e_;
  if (e.fim == e.ini) {
    e.ini = e.fim = 0;
    if (e.saida >= 0) {
      if (!e.iniciado) return Falha(Erro::Sistema("processo não iniciado"));
      if (auto ok = e.bombear(false); !ok) return Falha(ok.error());
    }
  }
  std::string_view bloco(e.buf.data() + e.ini, e.fim - e.ini);
  e.ini = e.fim;
  return bloco;
}

Resultado<Processo::Fim> Processo::Esperar() {
  Estado& e = *e_;
  if (!e.iniciado) return Falha(Erro::Sistema("processo não iniciado"));
  {
    std::lock_guard trava(e.comp->mu);
    if (e.comp->colhido) return Falha(Erro::Sistema("processo já colhido"));
  }
  // Cancelado, o grupo já foi morto: não há o que drenar.
  while (e.saida >= 0 || e.erro >= 0) {
    e.ini = e.fim = 0;
    if (!e.bombear(true)) break;
  }
  Fechar(e.saida);
  Fechar(e.erro);

  // Espera sem colher: enquanto o zumbi existe, o pid não é reaproveitado e a ação de cancelar é inofensiva.
  const pid_t pid = e.comp->pid;
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR) return Falha(ErroSistema(errno, "waitid", ""));
  }
  {
    std::lock_guard trava(e.comp->mu);
    e.comp->colhido = true;
  }
  e.inscricao.Cancelar();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Falha(ErroSistema(errno, "waitpid", ""));
  }
  Fim fim;
  if (WIFEXITED(status)) fim.codigo = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) fim.sinal = WTERMSIG(status);
  return fim;
}

const std::string& Processo::Erros() const { return e_->erros; }

int Processo::Pid() const {
  std::lock_guard trava(e_->comp->mu);
  return e_->comp->pid;
}

}  // namespace verbeta
