// O núcleo dos pedidos ao serviço: montagem, leitura das respostas de sucesso e de erro, e a chamada JSON com repetições.
#include "nucleo/api/cliente.h"

#include "nucleo/api/resposta_json.h"

namespace verbeta {

using namespace std::chrono_literals;

Resultado<void> pausa(const Ctx& ctx, std::chrono::milliseconds duracao) {
  // Esperar returns false when the wait was cut short, and Verificar then supplies the context's
  // error. A full wait returns success.
  if (!ctx->Esperar(duracao)) return ctx->Verificar();
  return {};
}

std::string SegmentoUrl(std::string_view texto) {
  // Each escaped byte becomes '%' followed by two uppercase hex digits. A space (0x20) gives
  // "%20", and each byte of a multibyte UTF-8 character is escaped separately.
  static const char kHex[] = "0123456789ABCDEF";
  // "." e ".." sozinhos seriam resolvidos como segmentos de ponto e mudariam o caminho.
  const bool soPontos = texto == "." || texto == "..";
  std::string saida;
  for (char c : texto) {
    auto b = static_cast<unsigned char>(c);
    bool livre = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                 (b == '.' && !soPontos) || b == '_' || b == '~';
    if (livre) {
      saida += c;
    } else {
      saida += '%';
      saida += kHex[b >> 4];
      saida += kHex[b & 0xF];
    }
  }
  return saida;
}

Cliente::Cliente(std::string base, std::string token) : base_(std::move(base)), token_(std::move(token)) {
  while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

namespace {

// Sem resposta: o cancelamento pedido por quem chama continua sendo cancelamento; prazos e falhas de
// rede viram a mensagem da conexão.
Erro SemResposta(const Erro& erro, const char* mensagem) {
  if (erro.tipo() == TipoErro::Cancelado) return erro;
  return Erro::Mensagem(mensagem);
}

// A body that cannot be read as the expected JSON is reported as a service error with code
// requisicao_invalida and status 400.
Erro RespostaInvalida() {
  return ErroAPI{"requisicao_invalida", mensagens::kRespostaInvalida, 400}.ComoErro();
}

}  // namespace

Resultado<void> Cliente::pedido(const Ctx& ctx, std::string_view metodo, std::string_view caminho, const Corpo& corpo,
                                std::string_view tipo, std::string_view chave, const Saida& saida) const {
  PedidoHttp p;
  p.metodo = metodo;
  p.url = base_ + std::string(caminho);
  // When ValidarUrlHttp rejects the URL, its error returns before any header is added and no
  // request is made.
  if (auto ok = ValidarUrlHttp(p.url); !ok) return ok;
  if (!token_.empty()) p.cabecalhos.push_back({"Authorization", "Bearer " + token_});
  if (!tipo.empty()) p.cabecalhos.push_back({"Content-Type", std::string(tipo)});
  if (!chave.empty()) p.cabecalhos.push_back({"Idempotency-Key", std::string(chave)});
  p.corpo = corpo.texto;
  // A reader failure is kept here so that it is returned instead of the connection message, which
  // it would otherwise look like.
  std::optional<Erro> erroLeitor;
  if (corpo.leitor) {
    p.leitorCorpo = [&](char* destino, std::size_t tamanho) {
      auto lido = corpo.leitor(destino, tamanho);
      if (!lido) erroLeitor = lido.error();
      return lido;
    };
  }
  p.prazo = limites::kPrazoPedido;
  // The limit is zero when there is no saida, matching the rule that a 2xx body is then not read.
  // Error bodies are capped at kCorpoErro either way.
  p.limiteCorpo = saida ? limites::kCorpoResposta : 0;
  p.limiteCorpoErro = limites::kCorpoErro;

  auto r = ExecutarHttp(ctx, p);
  if (!r) return Falha(erroLeitor ? *erroLeitor : SemResposta(r.error(), mensagens::kConexaoCaiu));
  // A non-2xx status becomes an ErroAPI built from the response body, with kServidorNaoConcluiu
  // passed as the fallback message.
  if (!r->Sucesso()) return Falha(ErroDoCorpo(r->corpo, r->status, mensagens::kServidorNaoConcluiu).ComoErro());
  if (!saida) return {};
  // This is checked only once a body is wanted: a cut body after a 2xx reports interruption, or
  // cancellation when the caller cancelled.
  if (r->falhaCorpo) return Falha(SemResposta(*r->falhaCorpo, mensagens::kRespostaInterrompida));
  // saida() is called here, once per attempt, so the output record is reset before each parse.
  switch (LerResposta(r->corpo, saida())) {
    case LeituraResposta::Ok: return {};
    case LeituraResposta::Invalida: return Falha(RespostaInvalida());
    case LeituraResposta::Interrompida: return Falha(mensagens::kRespostaInterrompida);
  }
  // This is reached only for a value outside the three listed cases.
  return Falha(RespostaInvalida());
}

Resultado<void> Cliente::JSON(const Ctx& ctx, std::string_view metodo, std::string_view caminho, const Entrada& entrada,
                              const Saida& saida) const {
  // Every attempt and pause shares this 20-second deadline derived from ctx, so retries cannot
  // stretch a call past it.
  auto limite = Contexto::ComPrazo(ctx, limites::kPrazoJSON);
  std::string texto;
  Corpo corpo;
  // The input is encoded once, before the loop, so every attempt resends the same text.
  // corpo.texto views texto, which lives until the function returns.
  if (entrada) {
    json::EscritorJson e;
    entrada(e);
    auto codificado = e.Terminar();
    if (!codificado) return Falha(codificado.error());
    texto = std::move(*codificado);
    corpo.texto = texto;
  }
  for (int tentativa = 1;; ++tentativa) {
    auto r = pedido(limite, metodo, caminho, corpo, "application/json", "", saida);
    // The loop stops on success, on a non-repeatable error, when limite is cancelled, for any
    // POST, or after the third attempt.
    if (r || !repetivel(r) || limite->Cancelado() || metodo == "POST" || tentativa == 3) return r;
    if (auto p = pausar(limite, tentativa * 300ms); !p) {
      // O limite de 20 s vencido na pausa deixa o erro da tentativa, que diz mais ao usuário.
      return ctx->Cancelado() ? Falha(p.error()) : r;
    }
  }
}

}  // namespace verbeta
