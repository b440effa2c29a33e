// verbeta-filho: põe na frente de um programa do núcleo o fim junto com quem o iniciou, e então o executa.
//
// Uso: verbeta-filho <pid do pai> <descritor de estado> <programa> [argumentos...]
// O programa recebe SIGKILL quando o fio que o iniciou termina (também quando o aplicativo é morto), em
// vez de seguir rodando até esbarrar num cano fechado. Se o exec falhar, o errno vai pelo descritor de
// estado (que se fecha sozinho num exec bem-sucedido) e a saída é 127.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 4) return 127;
  const int estado = std::atoi(argv[2]);
  ::fcntl(estado, F_SETFD, FD_CLOEXEC);
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return 127;
  // O pai pode ter morrido antes do prctl: então ninguém mais espera por este programa.
  if (::getppid() != static_cast<pid_t>(std::atol(argv[1]))) return 127;
  ::execvp(argv[3], argv + 3);
  const int numero = errno;
  [[maybe_unused]] auto n = ::write(estado, &numero, sizeof numero);
  return 127;
}
