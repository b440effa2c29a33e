// Procura em /proc/self/fd o soquete com as duas portas e o fecha com shutdown.
#include "servico-referencia/conexao.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace verbeta::referencia {

namespace {

// Port in host byte order. Families other than IPv4 and IPv6 give -1, which never matches a real
// port.
int Porta(const sockaddr_storage& endereco) {
  if (endereco.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(endereco).sin_port);
  if (endereco.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(endereco).sin6_port);
  return -1;
}

}  // namespace

void DerrubarConexao(int portaLocal, int portaRemota) {
  std::error_code ec;
  // If /proc/self/fd cannot be listed, the loop does nothing and no connection is dropped.
  for (const auto& entrada : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    // Each entry's name is the descriptor number.
    int fd = std::atoi(entrada.path().filename().c_str());
    sockaddr_storage local{}, remoto{};
    socklen_t t1 = sizeof local, t2 = sizeof remoto;
    // Descriptors that are not sockets fail here and are skipped, as are unconnected sockets in
    // the next check.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &t1) != 0) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&remoto), &t2) != 0) continue;
    if (Porta(local) == portaLocal && Porta(remoto) == portaRemota) {
      ::shutdown(fd, SHUT_RDWR);
      // Only the first socket with both ports is shut down.
      return;
    }
  }
}

}  // namespace verbeta::referencia
