// O endpoint de áudio: a gravação registrada servida do disco em trechos de no máximo 1 MiB (e os picos dela em
// <endereço>/picos, picos_audio.cpp).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/app.h"
#include "app/condicionais.h"
#include "app/faixas_padrao.h"
#include "app/intervalo_audio.h"
#include "app/tipo_midia.h"
#include "nucleo/base/id.h"

namespace verbeta {

namespace {

constexpr std::string_view kPrefixoAudio = "/audio/";

constexpr std::string_view kSufixoPicos = "/picos";

RespostaHttp IntervaloInvalido(RespostaHttp r, std::int64_t tamanho) {
  r.Definir("Content-Range", "bytes */" + std::to_string(tamanho));
  return ErroEmTexto(std::move(r), 416, "Intervalo de áudio inválido.");
}

std::string TipoDoArquivo(const std::string& caminho, int fd) {
  std::string tipo = TipoPorExtensao(caminho);
  if (!tipo.empty()) return tipo;
  char inicio[512];
  ssize_t n;
  do n = ::pread(fd, inicio, sizeof inicio, 0);
  while (n < 0 && errno == EINTR);
  return TipoPorConteudo(std::string_view(inicio, n > 0 ? static_cast<std::size_t>(n) : 0));
}

}  // namespace

RespostaHttp App::servirAudio(const PedidoHttp& pedido) {
  if (pedido.metodo != "GET" && pedido.metodo != "HEAD") return ErroEmTexto({}, 405, "Método não permitido.");
  if (pedido.caminho.size() < kPrefixoAudio.size() || !pedido.caminho.starts_with(kPrefixoAudio)) return NaoEncontrado();
  std::string_view id = std::string_view(pedido.caminho).substr(kPrefixoAudio.size());
  const bool picos = id.ends_with(kSufixoPicos);
  if (picos) id.remove_suffix(kSufixoPicos.size());
  auto registrado = audioRegistrado(std::string(id));
  // A faixa da forma de onda mostra o motivo ao usuário: nos picos, mesmo um endereço vencido responde em português.
  if (!registrado) return picos ? ErroEmTexto({}, 404, kPicosIndisponiveis) : NaoEncontrado();
  if (picos) return servirPicos(pedido, *registrado);
  const std::string& caminho = registrado->caminho;

  // A gravação é conferida ao abrir o documento, mas o caminho pode mudar depois: na hora de servir, um link
  // posto no lugar é recusado sem ser seguido, e uma fila ou dispositivo não prende o fio (O_NONBLOCK).
  int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return NaoEncontrado();
  auto arquivo = std::make_shared<ArquivoAberto>(fd);
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return NaoEncontrado();
  const std::int64_t tamanho = st.st_size;

  RespostaHttp r;
  r.Definir("Cache-Control", "no-store");
  const bool get = pedido.metodo == "GET";
  const std::string range = pedido.Cabecalho("Range");

  std::optional<Intervalo> faixa;
  std::vector<Intervalo> varias;  // HEAD com várias faixas: multipart/byteranges
  if (get) {
    if (pedido.janela && range.empty()) {
      faixa = std::nullopt;  // a janela recebe o arquivo inteiro (200)
    } else {
      faixa = intervaloAudio(range, tamanho);
      if (!faixa) return IntervaloInvalido(std::move(r), tamanho);
      if (pedido.janela && intervaloAberto(range)) faixa->fim = tamanho - 1;
    }
  } else if (!range.empty()) {
    std::string seFaixa = pedido.Cabecalho("If-Range");
    if (seFaixa.empty() || IfRangeValido(seFaixa, st.st_mtime)) {
      auto pedidas = faixasPadrao(range, tamanho);
      switch (pedidas.tipo) {
        case FaixasPedidas::Tipo::Insatisfazivel:
          return IntervaloInvalido(std::move(r), tamanho);
        case FaixasPedidas::Tipo::Inteiro:
          break;
        case FaixasPedidas::Tipo::Faixas:
          if (pedidas.faixas.size() == 1) {
            faixa = pedidas.faixas.front();
          } else {
            varias = std::move(pedidas.faixas);
          }
          break;
      }
    }
  }

  auto condicao = AvaliarCondicoes(pedido.metodo, [&](std::string_view nome) { return pedido.Cabecalho(nome); },
                                   st.st_mtime);
  r.Definir("Last-Modified", DataHttp(st.st_mtime));
  if (condicao == Condicao::NaoModificado) {
    r.status = 304;
    return r;
  }
  if (condicao == Condicao::PreCondicaoFalhou) {
    r.status = 412;
    return r;
  }

  r.Definir("Accept-Ranges", "bytes");
  const std::string tipo = TipoDoArquivo(caminho, fd);
  if (!varias.empty()) {
    // Só um HEAD chega aqui: os cabeçalhos descrevem o corpo multipart que um GET receberia.
    const std::string fronteira = NovoID();
    r.status = 206;
    r.Definir("Content-Type", "multipart/byteranges; boundary=" + fronteira);
    r.tamanho = tamanhoMultipart(varias, tamanho, tipo, fronteira);
    r.semCorpo = true;
    r.Definir("Content-Length", std::to_string(r.tamanho));
    return r;
  }
  r.Definir("Content-Type", tipo);
  r.arquivo = std::move(arquivo);
  r.semCorpo = !get;
  if (faixa) {
    r.status = 206;
    r.inicio = faixa->inicio;
    r.tamanho = faixa->fim - faixa->inicio + 1;
    r.Definir("Content-Range", "bytes " + std::to_string(faixa->inicio) + "-" + std::to_string(faixa->fim) + "/" +
                                   std::to_string(tamanho));
  } else {
    r.status = 200;
    r.inicio = 0;
    r.tamanho = tamanho;
  }
  r.Definir("Content-Length", std::to_string(r.tamanho));
  return r;
}

}  // namespace verbeta
