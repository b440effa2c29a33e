// ExecutarHttp: um easy handle da libcurl conduzido por um multi handle, para que o cancelamento o acorde.
#include "nucleo/base/http.h"

#include <sys/socket.h>

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "nucleo/base/texto.h"

namespace verbeta {

namespace {

// call_once makes curl_global_init run a single time even when several threads make their first
// request together.
void IniciarCurl() {
  static std::once_flag vez;
  std::call_once(vez, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}


// Also drops CR and LF at the back, because header lines from libcurl arrive with their line
// terminator.
std::string_view Aparar(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// O cancelamento roda em outro fio e pode chegar depois que a transferência acabou: a trava garante que
// o multi handle ainda existe quando é acordado.
struct Despertador {
  std::mutex mu;
  CURLM* multi = nullptr;  // guardado por mu
  // Runs on the cancelling thread; under mu it wakes the multi handle only while ExecutarHttp has
  // not yet called Desligar.
  void Acordar() {
    std::lock_guard trava(mu);
    if (multi) curl_multi_wakeup(multi);
  }
  void Desligar() {
    std::lock_guard trava(mu);
    multi = nullptr;
  }
};

// State shared by the three callbacks and ExecutarHttp for one request; pedido is a reference,
// valid only during the call.
struct Transferencia {
  const PedidoHttp& pedido;
  RespostaHttp resposta{};
  bool cabecalhosCompletos = false;
  std::int64_t recebidos = 0;
  bool parouNoLimite = false;
  std::optional<Erro> erroLeitor{};
  std::optional<Erro> erroEscritor{};
};

std::size_t AoCabecalho(char* dados, std::size_t, std::size_t n, void* usuario) {
  auto& t = *static_cast<Transferencia*>(usuario);
  std::string_view linha(dados, n);
  if (linha.starts_with("HTTP/")) {
    // Uma nova linha de status (100 Continue, redirecionamento seguido): recomeça os cabeçalhos.
    t.resposta.cabecalhos.clear();
    t.cabecalhosCompletos = false;
    auto espaco = linha.find(' ');
    int status = 0;
    // Reads the digits after the first space: "HTTP/1.1 404 Not Found" gives 404. The status <
    // 1000 check stops after four digits, so a long digit run cannot overflow; a line without a
    // space leaves 0.
    for (std::size_t i = espaco == std::string_view::npos ? linha.size() : espaco + 1;
         i < linha.size() && linha[i] >= '0' && linha[i] <= '9' && status < 1000; ++i)
      status = status * 10 + (linha[i] - '0');
    t.resposta.status = status;
    return n;
  }
  if (Aparar(linha).empty()) {
    // The blank line ends a header block; only a final block (status ≥ 200) counts as complete, so
    // a 1xx block does not.
    t.cabecalhosCompletos = t.resposta.status >= 200;
    return n;
  }
  auto doisPontos = linha.find(':');
  // Lines without a colon are ignored.
  if (doisPontos != std::string_view::npos) {
    t.resposta.cabecalhos.push_back(
        {std::string(Aparar(linha.substr(0, doisPontos))), std::string(Aparar(linha.substr(doisPontos + 1)))});
  }
  return n;
}

std::size_t AoCorpo(char* dados, std::size_t, std::size_t n, void* usuario) {
  auto& t = *static_cast<Transferencia*>(usuario);
  // The body goes to the escritor only for a 2xx that also matches statusDoEscritor when one is
  // set; any other response is kept as an error body under limiteCorpoErro.
  bool sucesso = t.resposta.Sucesso() &&
                 (t.pedido.statusDoEscritor == 0 || t.resposta.status == t.pedido.statusDoEscritor);
  std::int64_t limite = sucesso ? t.pedido.limiteCorpo : t.pedido.limiteCorpoErro;
  auto tamanho = static_cast<std::int64_t>(n);
  // Example: limite 1000, recebidos 900, n 300 gives tamanho 100 and stops the transfer; with
  // limite 0 the first block keeps nothing. kSemLimite (-1) never truncates.
  if (limite >= 0 && t.recebidos + tamanho > limite) {
    tamanho = limite - t.recebidos;
    t.parouNoLimite = true;
  }
  std::string_view bloco(dados, static_cast<std::size_t>(tamanho));
  t.recebidos += tamanho;
  if (sucesso && t.pedido.escritorCorpo) {
    // When truncation leaves nothing, the escritor is not called with an empty block.
    if (!bloco.empty()) {
      if (auto ok = t.pedido.escritorCorpo(bloco); !ok) {
        t.erroEscritor = ok.error();
        return 0;
      }
    }
  } else {
    t.resposta.corpo.append(bloco);
  }
  // Devolver menos que n interrompe a transferência (CURLE_WRITE_ERROR).
  return t.parouNoLimite ? 0 : n;
}

std::size_t AoLerCorpo(char* destino, std::size_t tamanho, std::size_t n, void* usuario) {
  auto& t = *static_cast<Transferencia*>(usuario);
  // tamanho * n is the buffer size libcurl offers; the leitor's error is kept because libcurl
  // itself reports only an abort.
  auto lido = t.pedido.leitorCorpo(destino, tamanho * n);
  if (!lido) {
    t.erroLeitor = lido.error();
    return CURL_READFUNC_ABORT;
  }
  return *lido;
}

Erro ErroCurl(CURLcode codigo, const char* detalhe) {
  // A libcurl timeout can only come from CURLOPT_TIMEOUT_MS, i.e. the request's own prazo.
  if (codigo == CURLE_OPERATION_TIMEDOUT) return Erro::PrazoEsgotado();
  std::string texto = std::string("Falha na comunicação HTTP: ") + curl_easy_strerror(codigo);
  // detalhe is the zero-filled CURLOPT_ERRORBUFFER; an empty first byte means libcurl added no
  // detail.
  if (detalhe[0] != '\0') texto.append(" (").append(Aparar(detalhe)).append(")");
  return Erro::Sistema(texto + ".");
}

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Multi = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;
using Lista = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Monta a lista de cabeçalhos; tira os que a libcurl poria por conta própria.
Lista Cabecalhos(const PedidoHttp& p, bool comoPost) {
  Lista lista(nullptr, &curl_slist_free_all);
  bool tipoDado = false;
  auto acrescentar = [&](const std::string& linha) {
    // On failure curl_slist_append returns null and the old list stays owned; on success the new
    // head contains the old nodes, so release then reset moves ownership without freeing them.
    if (auto nova = curl_slist_append(lista.get(), linha.c_str())) {
      (void)lista.release();
      lista.reset(nova);
    }
  };
  for (const auto& c : p.cabecalhos) {
    if (IguaisSemCaixaAscii(c.nome, "Content-Type")) tipoDado = true;
    // "Nome;" é como a libcurl envia um cabeçalho de valor vazio.
    acrescentar(c.valor.empty() ? c.nome + ";" : c.nome + ": " + c.valor);
  }
  // An empty "Name:" removes a header libcurl would add itself; without Expect the body is sent
  // without waiting for 100 Continue.
  acrescentar("Expect:");
  acrescentar("Accept:");
  if (comoPost && !tipoDado) acrescentar("Content-Type:");
  // A leitor with unknown size must announce chunked encoding explicitly.
  if (p.leitorCorpo && p.tamanhoCorpo < 0) acrescentar("Transfer-Encoding: chunked");
  return lista;
}

void ConfigurarMetodo(CURL* e, const PedidoHttp& p, Transferencia& t) {
  static const char kVazio[] = "";
  bool temCorpo = p.corpo || p.leitorCorpo;
  if (p.metodo == "HEAD") {
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
  } else if (p.metodo == "GET" && !temCorpo) {
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  } else if (temCorpo || p.metodo == "POST") {
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    if (p.leitorCorpo) {
      // Blocos maiores que os 64 KiB padrão: menos idas ao leitor num corpo de centenas de MiB.
      curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024);
      curl_easy_setopt(e, CURLOPT_READFUNCTION, &AoLerCorpo);
      curl_easy_setopt(e, CURLOPT_READDATA, &t);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p.tamanhoCorpo));
    } else {
      std::string_view corpo = p.corpo.value_or(std::string_view(kVazio, 0));
      // libcurl keeps the POSTFIELDS pointer rather than a copy, so the body must outlive the
      // call; kVazio is static so the empty-body pointer stays valid, and the explicit size avoids
      // measuring with strlen.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, corpo.empty() ? kVazio : corpo.data());
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
    }
    // Keeps POST's body handling but sends another method word, e.g. PATCH with a body.
    if (p.metodo != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, p.metodo.c_str());
  } else {
    // Bodiless methods other than GET and HEAD, e.g. DELETE.
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, p.metodo.c_str());
  }
}

}  // namespace

std::optional<std::string_view> RespostaHttp::Cabecalho(std::string_view nome) const {
  for (const auto& c : cabecalhos) {
    if (IguaisSemCaixaAscii(c.nome, nome)) return std::string_view(c.valor);
  }
  return std::nullopt;
}

Resultado<void> ValidarUrlHttp(const std::string& url) {
  IniciarCurl();
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  char* esquema = nullptr;
  char* host = nullptr;
  bool ok = u && curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(u.get(), CURLUPART_SCHEME, &esquema, 0) == CURLUE_OK &&
            curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
  // esquema and host are read only when all three calls succeeded, thanks to short-circuit
  // evaluation.
  ok = ok && (std::string_view(esquema) == "http" || std::string_view(esquema) == "https") && host[0] != '\0';
  curl_free(esquema);
  curl_free(host);
  if (!ok) return Falha("Endereço HTTP inválido.");
  return {};
}

namespace {

// Soquetes com CLOEXEC, para não vazarem para um programa que outro fio inicie durante o pedido.
curl_socket_t AbrirSoquete(void*, curlsocktype, curl_sockaddr* endereco) {
  return ::socket(endereco->family, endereco->socktype | SOCK_CLOEXEC, endereco->protocol);
}

}  // namespace

Resultado<RespostaHttp> ExecutarHttp(const Ctx& ctx, const PedidoHttp& pedido) {
  // Both checks run before any handle is created, so a bad URL or an already cancelled context
  // never opens a connection.
  if (auto ok = ValidarUrlHttp(pedido.url); !ok) return Falha(ok.error());
  if (auto ok = ctx->Verificar(); !ok) return Falha(ok.error());

  Easy easy(curl_easy_init(), &curl_easy_cleanup);
  Multi multi(curl_multi_init(), &curl_multi_cleanup);
  if (!easy || !multi) return Falha(Erro::Sistema("Falha na comunicação HTTP: a libcurl não iniciou."));
  CURL* e = easy.get();

  Transferencia t{.pedido = pedido};
  char detalhe[CURL_ERROR_SIZE] = {};
  Lista cabecalhos = Cabecalhos(pedido, pedido.corpo || pedido.leitorCorpo || pedido.metodo == "POST");
  curl_easy_setopt(e, CURLOPT_URL, pedido.url.c_str());
  // Stops libcurl from using signals, which would be shared between threads calling at the same
  // time.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detalhe);
  curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &AbrirSoquete);
  // The same schemes are enforced for redirects, so a Location cannot lead to another protocol.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, pedido.seguirRedirecionamentos ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  // A prazo of 0 sets no libcurl timeout, leaving only the Contexto to end the request.
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(pedido.prazo.count()));
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, cabecalhos.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &AoCabecalho);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &AoCorpo);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  ConfigurarMetodo(e, pedido, t);

  curl_multi_add_handle(multi.get(), e);
  // Held by shared_ptr so the action's copy keeps the Despertador alive even if it runs after this
  // frame ends.
  auto despertador = std::make_shared<Despertador>();
  despertador->multi = multi.get();
  auto inscricao = ctx->AoCancelar([despertador] { despertador->Acordar(); });

  CURLcode codigo = CURLE_OK;
  bool terminou = false;
  // Each pass drives the transfer, then polls for up to 1000 ms; Acordar's curl_multi_wakeup
  // breaks the poll early, and the loop test then sees the cancellation.
  while (!ctx->Cancelado()) {
    int ativos = 0;
    CURLMcode mc = curl_multi_perform(multi.get(), &ativos);
    if (mc == CURLM_OK && ativos == 0) {
      int restantes = 0;
      // With a single easy handle, the DONE message carries this request's result.
      while (CURLMsg* msg = curl_multi_info_read(multi.get(), &restantes)) {
        if (msg->msg == CURLMSG_DONE) codigo = msg->data.result;
      }
      terminou = true;
      break;
    }
    if (mc == CURLM_OK) mc = curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    if (mc != CURLM_OK) {
      // Unsubscribe and disconnect the despertador before removing the handle, so no wakeup
      // reaches a multi handle about to be freed.
      inscricao.Cancelar();
      despertador->Desligar();
      curl_multi_remove_handle(multi.get(), e);
      return Falha(Erro::Sistema(std::string("Falha na comunicação HTTP: ") + curl_multi_strerror(mc) + "."));
    }
  }
  inscricao.Cancelar();
  despertador->Desligar();
  curl_multi_remove_handle(multi.get(), e);

  // Only cancellation leaves the loop without terminou, and Verificar then yields Cancelado or
  // PrazoEsgotado.
  if (!terminou) return Falha(ctx->Verificar().error());
  // Checked before codigo, which in this case is only libcurl's abort code.
  if (t.erroLeitor) return Falha(*t.erroLeitor);
  // A write error caused by the limit is a successful, truncated read.
  if (codigo == CURLE_OK || (codigo == CURLE_WRITE_ERROR && t.parouNoLimite)) {
    t.resposta.corpoExcedido = t.parouNoLimite;
    return std::move(t.resposta);
  }
  // Redirecionamentos demais: a resposta é o último 3xx recebido.
  if (codigo == CURLE_TOO_MANY_REDIRECTS && t.cabecalhosCompletos) return std::move(t.resposta);
  // Com os cabeçalhos completos há uma resposta; o que falhou foi o corpo.
  bool redirecionando = pedido.seguirRedirecionamentos && t.resposta.status >= 300 && t.resposta.status < 400 &&
                        t.resposta.Cabecalho("Location");
  // A 3xx with Location while following would have led to another response, so its headers are not
  // a final answer and the failure is returned without one.
  if (t.cabecalhosCompletos && !redirecionando) {
    // The escritor's own error is preferred over libcurl's generic write error.
    t.resposta.falhaCorpo = t.erroEscritor ? *t.erroEscritor : ErroCurl(codigo, detalhe);
    return std::move(t.resposta);
  }
  return Falha(ErroCurl(codigo, detalhe));
}

}  // namespace verbeta
