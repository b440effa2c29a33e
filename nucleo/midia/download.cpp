// GET do pacote das ferramentas sobre ExecutarHttp, com as mensagens do download.
#include "nucleo/midia/download.h"

#include "nucleo/base/http.h"

namespace verbeta {

namespace {

constexpr const char* kSemResposta = "Não foi possível baixar o preparador de áudio. Confira sua conexão.";
constexpr const char* kIndisponivel = "Download do preparador indisponível. Tente novamente.";

}  // namespace

Resultado<void> BaixarArquivo(const Ctx& ctx, const std::string& endereco, std::int64_t limite,
                              const std::function<Resultado<void>()>& aoIniciar,
                              const std::function<Resultado<void>(std::string_view)>& aoBloco) {
  // Records whether aoIniciar has run, so it runs at most once and errors can be told apart by
  // whether the body had started.
  bool iniciado = false;
  auto iniciar = [&]() -> Resultado<void> {
    iniciado = true;
    return aoIniciar();
  };
  PedidoHttp pedido;
  pedido.url = endereco;
  pedido.seguirRedirecionamentos = true;
  pedido.limiteCorpo = limite;
  pedido.limiteCorpoErro = 0;
  pedido.statusDoEscritor = 200;  // um 206 ou 203 não chega ao disco
  // The first block of a 200 response triggers aoIniciar; if that fails, its error is returned
  // from the writer and stops the transfer.
  pedido.escritorCorpo = [&](std::string_view bloco) -> Resultado<void> {
    if (!iniciado) {
      if (auto ok = iniciar(); !ok) return ok;
    }
    return aoBloco(bloco);
  };
  auto resposta = ExecutarHttp(ctx, pedido);
  if (!resposta) {
    // A failure before any body byte, including cancellation before the response, becomes the
    // no-connection message; after the body starts, the underlying error is passed through.
    if (!iniciado) return Falha(kSemResposta);
    return Falha(resposta.error());
  }
  if (resposta->status != 200) return Falha(kIndisponivel);
  if (resposta->falhaCorpo) {
    // During the body, a cancelled context reports the cancellation instead of the body failure it
    // caused.
    if (auto ok = ctx->Verificar(); !ok) return ok;
    return Falha(*resposta->falhaCorpo);
  }
  // Corpo vazio: ninguém chamou o escritor.
  if (!iniciado) return iniciar();
  return {};
}

}  // namespace verbeta
