// A meta de memória da visão web e a sua linha de diagnóstico.
#include "app/memoria_visao.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace verbeta {

void DefinirMemoriaBaixa(VisaoWeb& visao, bool baixo) {
  if (!visao.Ativa()) return;
  std::unique_ptr<interfaceMemoria> memoria = visao.PedirInterfaceMemoria();
  if (!memoria) return;
  std::uint32_t resultado = memoria->DefinirNivel(baixo ? 1 : 0);
  const char* log = std::getenv("VBT_MEMORIA_LOG");
  if (!log || !*log) return;
  int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string linha = std::string("baixo=") + (baixo ? "true" : "false") + " hresult=" + std::to_string(resultado) + "\n";
  (void)!::write(fd, linha.data(), linha.size());
  ::close(fd);
}

}  // namespace verbeta
