// GET com libcurl: um easy handle num multi handle, para que o cancelamento acorde a espera na hora.
#include "nucleo/midia/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace verbeta {

namespace {

constexpr const char* kSemResposta = "Não foi possível baixar o preparador de áudio. Confira sua conexão.";
constexpr const char* kIndisponivel = "Download do preparador indisponível. Tente novamente.";

void IniciarCurl() {
  static std::once_flag uma;
  std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// O multi handle que a ação de cancelamento acorda, de qualquer fio; nulo depois de liberado.
struct Despertador {
  std::mutex mu;
  CURLM* multi = nullptr;  // guardado por mu
  void Acordar() {
    std::lock_guard trava(mu);
    if (multi) curl_multi_wakeup(multi);
  }
};

struct Transferencia {
  CURL* easy = nullptr;
  std::int64_t limite = 0;
  std::int64_t recebidos = 0;
  bool iniciado = false;
  bool statusRuim = false;
  bool limiteAtingido = false;
  std::optional<Erro> erro;
  const std::function<Resultado<void>()>* aoIniciar = nullptr;
  const std::function<Resultado<void>(std::string_view)>* aoBloco = nullptr;

  // Só a resposta final chega aqui (as de redirecionamento seguido não têm corpo entregue).
  bool Iniciar() {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
      statusRuim = true;
      return false;
    }
    iniciado = true;
    if (auto ok = (*aoIniciar)(); !ok) {
      erro = ok.error();
      return false;
    }
    return true;
  }
};

std::size_t AoEscrever(char* dados, std::size_t tamanho, std::size_t n, void* usuario) {
  auto& t = *static_cast<Transferencia*>(usuario);
  const std::size_t total = tamanho * n;
  if (!t.iniciado && !t.Iniciar()) return CURL_WRITEFUNC_ERROR;
  const auto cabe = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(total), t.limite - t.recebidos));
  if (cabe > 0) {
    if (auto ok = (*t.aoBloco)(std::string_view(dados, cabe)); !ok) {
      t.erro = ok.error();
      return CURL_WRITEFUNC_ERROR;
    }
    t.recebidos += static_cast<std::int64_t>(cabe);
  }
  if (t.recebidos >= t.limite) {
    t.limiteAtingido = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return total;
}

// Libera na ordem certa em toda saída: o despertador perde o multi antes de ele ser destruído.
struct Handles {
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  std::shared_ptr<Despertador> despertador = std::make_shared<Despertador>();
  bool adicionado = false;

  ~Handles() {
    if (adicionado) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    {
      std::lock_guard trava(despertador->mu);
      despertador->multi = nullptr;
    }
    if (multi) curl_multi_cleanup(multi);
  }
};

}  // namespace

Resultado<void> BaixarArquivo(const Ctx& ctx, const std::string& endereco, std::int64_t limite,
                              const std::function<Resultado<void>()>& aoIniciar,
                              const std::function<Resultado<void>(std::string_view)>& aoBloco) {
  IniciarCurl();
  Handles h;
  if (!h.easy || !h.multi) return Falha(Erro::Sistema("curl: falha ao iniciar"));
  Transferencia t;
  t.easy = h.easy;
  t.limite = limite;
  t.aoIniciar = &aoIniciar;
  t.aoBloco = &aoBloco;
  char detalhe[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(h.easy, CURLOPT_URL, endereco.c_str());
  curl_easy_setopt(h.easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h.easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(h.easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h.easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h.easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h.easy, CURLOPT_USERAGENT, "Verbeta");
  curl_easy_setopt(h.easy, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(h.easy, CURLOPT_ERRORBUFFER, detalhe);
  curl_easy_setopt(h.easy, CURLOPT_WRITEFUNCTION, AoEscrever);
  curl_easy_setopt(h.easy, CURLOPT_WRITEDATA, &t);
  curl_multi_add_handle(h.multi, h.easy);
  h.adicionado = true;
  {
    std::lock_guard trava(h.despertador->mu);
    h.despertador->multi = h.multi;
  }
  auto inscricao = ctx->AoCancelar([d = h.despertador] { d->Acordar(); });

  int ativos = 1;
  bool cancelado = false;
  CURLcode codigo = CURLE_OK;
  for (;;) {
    if (ctx->Cancelado()) {
      cancelado = true;
      break;
    }
    if (curl_multi_perform(h.multi, &ativos) != CURLM_OK) {
      codigo = CURLE_FAILED_INIT;
      break;
    }
    if (ativos == 0) {
      int restantes = 0;
      while (CURLMsg* msg = curl_multi_info_read(h.multi, &restantes)) {
        if (msg->msg == CURLMSG_DONE) codigo = msg->data.result;
      }
      break;
    }
    curl_multi_poll(h.multi, nullptr, 0, 1000, nullptr);
  }
  inscricao.Cancelar();

  if (t.erro) return Falha(*t.erro);
  if (t.statusRuim) return Falha(kIndisponivel);
  if (t.limiteAtingido) return {};
  if (cancelado) {
    if (!t.iniciado) return Falha(kSemResposta);
    if (auto ok = ctx->Verificar(); !ok) return ok;
  }
  if (codigo == CURLE_OK) {
    if (!t.iniciado && !t.Iniciar()) return Falha(t.erro ? *t.erro : Erro::Mensagem(kIndisponivel));
    return {};
  }
  if (codigo == CURLE_TOO_MANY_REDIRECTS) return Falha(kIndisponivel);
  if (!t.iniciado) return Falha(kSemResposta);
  return Falha(Erro::Sistema(detalhe[0] != '\0' ? detalhe : curl_easy_strerror(codigo)));
}

}  // namespace verbeta
