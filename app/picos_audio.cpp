// Os picos da forma de onda em <endereço do áudio>/picos: prontos (200), ainda em cálculo (202) ou o motivo (404).
#include <fcntl.h>
#include <sys/stat.h>

#include "app/app.h"

namespace verbeta {

RespostaHttp App::servirPicos(const PedidoHttp& pedido, const AudioRegistrado& audio) {
  auto servico = guarda();
  if (!servico) return ErroEmTexto({}, 404, kPicosIndisponiveis);
  auto consulta = (*servico)->Picos().Consultar(audio.sha256, audio.caminho);
  RespostaHttp r;
  r.Definir("Cache-Control", "no-store");
  switch (consulta.tipo) {
    case PicosGravacoes::Consulta::Tipo::Calculando:
      // A página pergunta de novo depois do tempo pedido.
      r.status = 202;
      r.Definir("Retry-After", "1");
      return r;
    case PicosGravacoes::Consulta::Tipo::Indisponivel:
      return ErroEmTexto(std::move(r), 404, consulta.motivo);
    case PicosGravacoes::Consulta::Tipo::Prontos:
      break;
  }
  int fd = ::open(consulta.arquivo.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return ErroEmTexto({}, 404, kPicosIndisponiveis);
  auto arquivo = std::make_shared<ArquivoAberto>(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ErroEmTexto({}, 404, kPicosIndisponiveis);
  r.status = 200;
  r.Definir("Content-Type", "application/octet-stream");
  r.arquivo = std::move(arquivo);
  r.inicio = 0;
  r.tamanho = st.st_size;
  r.semCorpo = pedido.metodo != "GET";
  r.Definir("Content-Length", std::to_string(r.tamanho));
  return r;
}

}  // namespace verbeta
