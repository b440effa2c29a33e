// Rotas do servidor local, a verificação de Host, cookie, origem e token, e a ponte entre o httplib e o App.
#include "shell/servidor.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <set>
#include <filesystem>

#include "app/app.h"
#include "app/ponte.h"
#include "app/tipo_midia.h"
#include "nucleo/base/id.h"
#include "shell/embutidos.h"
#include "shell/eventos.h"
#include "shell/fios_sob_demanda.h"

namespace verbeta {

namespace {

using httplib::Request;
using httplib::Response;
using httplib::Server;

constexpr std::size_t kFios = 64;
constexpr auto kFioOcioso = std::chrono::seconds(30);
constexpr std::size_t kMaxCorpo = 128u << 20;  // acima do limite das exportações, que a ponte recusa com texto
// Um fluxo largado só se descobre ao escrever nele (a segunda escrita depois do fechamento falha): o sinal de
// vida curto solta o fio dele em poucos segundos.
constexpr auto kSinalDeVida = std::chrono::seconds(1);
constexpr std::size_t kBlocoLeitura = 64 << 10;
// Quanto Parar espera as respostas da ponte em curso antes de cortar as conexões.
constexpr auto kEsperaChamadas = std::chrono::seconds(5);

bool MesmoSegredo(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// O valor do cookie da sessão no cabeçalho Cookie, ou vazio.
std::string CookieSessao(const Request& req) {
  const std::string prefixo = std::string(ServidorLocal::kNomeCookie) + "=";
  std::string cookies = req.get_header_value("Cookie");
  std::string_view resto(cookies);
  while (!resto.empty()) {
    auto fim = resto.find(';');
    std::string_view par = resto.substr(0, fim);
    while (!par.empty() && par.front() == ' ') par.remove_prefix(1);
    if (par.starts_with(prefixo)) return std::string(par.substr(prefixo.size()));
    if (fim == std::string_view::npos) break;
    resto.remove_prefix(fim + 1);
  }
  return {};
}

// A página (o documento, os seus arquivos e o runtime) pode ser pedida por navegação; o resto são dados.
bool PedidoDePagina(const Request& req) {
  if (req.method != "GET" && req.method != "HEAD") return false;
  return req.path == "/" || req.path == "/_shell.js" || AcharEmbutido(req.path) != nullptr;
}

// O token que o pedido traz: a ponte o manda no cabeçalho; os eventos, que o EventSource não deixa pôr
// cabeçalhos, também em ?t=.
std::string TokenDoPedido(const Request& req) {
  if (req.has_header("X-Verbeta-Token") || req.path != "/_eventos") return req.get_header_value("X-Verbeta-Token");
  return req.get_param_value("t");
}

// Dados só para a própria página. O cookie vale para todas as portas do computador, então um Origin presente
// tem de ser o nosso e um Sec-Fetch-Site presente, "same-origin"; a ponte e os eventos pedem ainda o token,
// que outra origem não tem como ler e que o cookie não revela.
bool DaPropriaPagina(const Request& req, const std::string& origem, const std::string& token) {
  if (PedidoDePagina(req)) return true;
  if (req.has_header("Origin") && req.get_header_value("Origin") != origem) return false;
  if (req.has_header("Sec-Fetch-Site") && req.get_header_value("Sec-Fetch-Site") != "same-origin") return false;
  if ((req.path.starts_with("/_ponte/") || req.path == "/_eventos") && !MesmoSegredo(TokenDoPedido(req), token)) {
    return false;
  }
  return true;
}

// A recusa sai antes de o corpo do pedido ser lido: a conexão fecha, ou o corpo seria lido como o pedido
// seguinte.
void Recusar(Response& res) {
  res.status = 403;
  res.set_header("Connection", "close");
}

std::string TipoEmbutido(std::string_view caminho) {
  if (caminho.ends_with(".html")) return "text/html; charset=utf-8";
  if (caminho.ends_with(".js") || caminho.ends_with(".mjs")) return "text/javascript; charset=utf-8";
  if (caminho.ends_with(".css")) return "text/css; charset=utf-8";
  if (caminho.ends_with(".svg")) return "image/svg+xml";
  if (caminho.ends_with(".json")) return "application/json";
  std::string tipo = TipoPorExtensao(caminho);
  return tipo.empty() ? "application/octet-stream" : tipo;
}

void ServirEmbutido(const ArquivoEmbutido& a, Response& res) {
  // Os nomes em assets/ mudam a cada versão; o resto é conferido a cada carga.
  res.set_header("Cache-Control", a.caminho.starts_with("/assets/") ? "max-age=31536000, immutable" : "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(a.conteudo.data(), a.conteudo.size(), TipoEmbutido(a.caminho));
}

PedidoHttp PedidoDe(const Request& req) {
  PedidoHttp p;
  p.metodo = req.method;
  p.caminho = req.path;
  for (const auto& [nome, valor] : req.headers) p.cabecalhos.emplace_back(nome, valor);
  // A visão web da janela se identifica no agente: o carregador de mídia dela pede o arquivo de outro jeito.
  p.janela = req.get_header_value("User-Agent").find("Verbeta") != std::string::npos;
  return p;
}

void Responder(RespostaHttp r, Response& res) {
  res.status = r.status;
  std::string tipo = r.Cabecalho("Content-Type");
  for (const auto& [nome, valor] : r.cabecalhos) {
    if (nome != "Content-Type" && nome != "Content-Length") res.set_header(nome.c_str(), valor);
  }
  if (!r.arquivo && r.semCorpo && r.tamanho > 0) {
    // Um HEAD que descreve um corpo que não vai: o httplib escreve o tamanho e não pede os bytes.
    res.set_content_provider(static_cast<std::size_t>(r.tamanho), tipo,
                             [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
    return;
  }
  if (!r.arquivo) {
    if (!r.corpo.empty() || !tipo.empty()) res.set_content(r.corpo, tipo);
    return;
  }
  if (r.tamanho == 0) return;  // Content-Length: 0
  auto arquivo = r.arquivo;
  const std::int64_t inicio = r.inicio;
  res.set_content_provider(static_cast<std::size_t>(r.tamanho), tipo,
                           [arquivo, inicio](std::size_t offset, std::size_t tamanho, httplib::DataSink& sink) {
                             char bloco[kBlocoLeitura];
                             std::size_t n = std::min(tamanho, sizeof bloco);
                             ssize_t lidos;
                             do lidos = ::pread(arquivo->fd(), bloco, n, static_cast<off_t>(inicio + static_cast<std::int64_t>(offset)));
                             while (lidos < 0 && errno == EINTR);
                             if (lidos <= 0) return false;  // arquivo encolheu: a conexão é cortada
                             return sink.write(bloco, static_cast<std::size_t>(lidos));
                           });
}

// Desliga (sem fechar: o dono do descritor o fecha) cada conexão aceita em 127.0.0.1:porta. Os clientes
// do próprio processo têm outra porta local, e o soquete que escuta é reconhecido por SO_ACCEPTCONN.
void EncerrarConexoes(int porta) {
  std::error_code erro;
  for (const auto& entrada : std::filesystem::directory_iterator("/proc/self/fd", erro)) {
    int fd = -1;
    const std::string nome = entrada.path().filename().string();
    if (std::from_chars(nome.data(), nome.data() + nome.size(), fd).ec != std::errc()) continue;
    sockaddr_in local{};
    socklen_t tamanho = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &tamanho) != 0 || local.sin_family != AF_INET ||
        ntohs(local.sin_port) != porta || ntohl(local.sin_addr.s_addr) != INADDR_LOOPBACK) {
      continue;
    }
    int escuta = 0;
    socklen_t t = sizeof escuta;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &escuta, &t) == 0 && !escuta) ::shutdown(fd, SHUT_RDWR);
  }
}

// Um valor aleatório novo que não é `outro`.
std::string NovoSegredoDiferente(const std::string& outro) {
  std::string valor = NovoID();
  while (valor == outro) valor = NovoID();
  return valor;
}

// O httplib interpreta Range sozinho; o servidor aplica as suas regras e não deixa ele aplicar de novo.
void EsquecerFaixas(const Request& req) { const_cast<Request&>(req).ranges.clear(); }

}  // namespace

// As chamadas da ponte aceitas e ainda sem a resposta escrita inteira (o registro do httplib roda depois
// da escrita).
struct ServidorLocal::ChamadasEmCurso {
  std::mutex mu;
  std::condition_variable cv;
  std::set<const Request*> pedidos;  // guardado por mu
};

ServidorLocal::ServidorLocal(App& app, CentralEventos& eventos)
    : app_(app),
      eventos_(eventos),
      token_(NovoID()),
      sessao_(NovoSegredoDiferente(token_)),
      svr_(std::make_unique<Server>()),
      emCurso_(std::make_unique<ChamadasEmCurso>()) {}

ServidorLocal::~ServidorLocal() { Parar(); }

std::string ServidorLocal::Origem() const { return "http://127.0.0.1:" + std::to_string(porta_); }

std::string ServidorLocal::Endereco() const { return Origem() + "/?t=" + token_; }

std::string ServidorLocal::EnderecoDaPagina() const { return Origem() + "/#t=" + token_; }

Resultado<void> ServidorLocal::Iniciar(int porta) {
  Server& svr = *svr_;
  svr.new_task_queue = [] { return new FiosSobDemanda(kFios, kFioOcioso); };
  svr.set_payload_max_length(kMaxCorpo);
  // Respostas pequenas saem na hora: sem isso, Nagle e o ACK atrasado somam dezenas de ms por chamada.
  svr.set_tcp_nodelay(true);
  // Cada conexão ociosa prende um fio e o acorda a cada 10 ms: poucos segundos bastam (reconectar no
  // próprio computador custa uma fração de milissegundo). Nenhum POST roda duas vezes por isso: o que o
  // cliente repete numa conexão nova é só o que o servidor nunca leu.
  svr.set_keep_alive_timeout(5);
  svr.set_keep_alive_max_count(1000);

  auto servirAudio = [this](const Request& req, Response& res) {
    EsquecerFaixas(req);
    Responder(app_.servirAudio(PedidoDe(req)), res);
  };

  auto hostProprio = [this](const Request& req) {
    return req.get_header_value("Host") == "127.0.0.1:" + std::to_string(porta_);
  };
  // Host, cookie e, para dados, origem e token.
  auto permitido = [this, hostProprio](const Request& req) {
    return hostProprio(req) && MesmoSegredo(CookieSessao(req), sessao_) && DaPropriaPagina(req, Origem(), token_);
  };

  // Antes de qualquer tratador; GET /?t=<token> troca o token pelo cookie da sessão.
  svr.set_pre_routing_handler([this, hostProprio, permitido](const Request& req, Response& res) -> Server::HandlerResponse {
    if (req.method == "GET" && req.path == "/" && req.has_param("t")) {
      if (!hostProprio(req) || !MesmoSegredo(req.get_param_value("t"), token_)) {
        Recusar(res);
        return Server::HandlerResponse::Handled;
      }
      // O fragmento nunca vai a servidor algum: a página lê dele o token que a ponte pede.
      res.set_header("Set-Cookie", std::string(kNomeCookie) + "=" + sessao_ + "; HttpOnly; SameSite=Strict; Path=/");
      res.set_header("Cache-Control", "no-store");
      res.set_redirect("/#t=" + token_, 302);
      return Server::HandlerResponse::Handled;
    }
    if (!permitido(req)) {
      Recusar(res);
      return Server::HandlerResponse::Handled;
    }
    // Comprimir no próprio computador só gasta tempo (um documento grande levaria centenas de ms).
    const_cast<Request&>(req).headers.erase("Accept-Encoding");
    if (req.path.starts_with("/_ponte/")) {
      std::lock_guard trava(emCurso_->mu);
      emCurso_->pedidos.insert(&req);
    }
    return Server::HandlerResponse::Unhandled;
  });
  svr.set_logger([this](const Request& req, const Response&) {
    {
      std::lock_guard trava(emCurso_->mu);
      if (emCurso_->pedidos.erase(&req) == 0) return;
    }
    emCurso_->cv.notify_all();
  });

  // Um Range que o httplib não entende vira 416 antes das rotas; o áudio tem as suas próprias regras.
  svr.set_error_handler(Server::HandlerWithResponse([permitido, servirAudio](const Request& req, Response& res) {
    if (res.status != 416 || res.has_header("Content-Range")) return Server::HandlerResponse::Unhandled;
    EsquecerFaixas(req);
    if (!permitido(req)) {
      Recusar(res);
      return Server::HandlerResponse::Handled;
    }
    const_cast<Request&>(req).headers.erase("Accept-Encoding");
    res.status = -1;
    if (req.method == "GET" || req.method == "HEAD") {
      if (const ArquivoEmbutido* a = AcharEmbutido(req.path == "/" ? "/index.html" : req.path)) {
        res.status = 200;
        ServirEmbutido(*a, res);
        return Server::HandlerResponse::Handled;
      }
    }
    servirAudio(req, res);
    return Server::HandlerResponse::Handled;
  }));

  svr.Get("/", [](const Request&, Response& res) {
    if (const ArquivoEmbutido* a = AcharEmbutido("/index.html")) ServirEmbutido(*a, res);
  });
  svr.Get("/_shell.js", [](const Request&, Response& res) {
    res.set_header("Cache-Control", "no-cache");
    std::string_view js = RuntimeShell();
    res.set_content(js.data(), js.size(), "text/javascript; charset=utf-8");
  });
  svr.Post("/_ponte/([A-Za-z]+)", [this](const Request& req, Response& res) {
    RespostaPonte resposta = ResponderPonte(app_, req.matches[1].str(), req.body);
    std::string().swap(const_cast<Request&>(req).body);  // uma exportação pode ter dezenas de MiB
    res.set_header("Cache-Control", "no-store");
    if (resposta.emPartes) {
      // Em partes (chunked), escritas enquanto a resposta é gravada.
      res.set_chunked_content_provider(
          "application/json", [emPartes = std::move(resposta.emPartes)](std::size_t, httplib::DataSink& sink) {
            if (!emPartes([&sink](std::string_view parte) { return sink.write(parte.data(), parte.size()); })) {
              return false;  // o cliente sumiu: a conexão é cortada
            }
            sink.done();
            return true;
          });
      return;
    }
    // O set_content do httplib copia o texto: o corpo é movido.
    res.body = std::move(resposta.texto);
    res.set_header("Content-Type", "application/json");
  });
  svr.Get("/_eventos", [this](const Request&, Response& res) {
    auto fluxo = eventos_.Conectar();
    res.set_header("Cache-Control", "no-store");
    res.set_chunked_content_provider(
        "text/event-stream",
        [fluxo](std::size_t, httplib::DataSink& sink) {
          auto texto = fluxo->Proximos(kSinalDeVida);
          if (!texto) return false;
          if (texto->empty()) *texto = ":\n\n";  // sinal de vida: descobre conexões mortas
          return sink.write(texto->data(), texto->size());
        },
        [this, fluxo](bool) { eventos_.Desconectar(fluxo); });
  });
  // Arquivos da interface; todo o resto (e todo outro método) vai para o endpoint de áudio.
  svr.Get(".*", [servirAudio](const Request& req, Response& res) {
    if (const ArquivoEmbutido* a = AcharEmbutido(req.path)) {
      ServirEmbutido(*a, res);
      return;
    }
    servirAudio(req, res);
  });
  svr.Post(".*", servirAudio);
  svr.Put(".*", servirAudio);
  svr.Patch(".*", servirAudio);
  svr.Delete(".*", servirAudio);
  svr.Options(".*", servirAudio);

  porta_ = porta == 0 ? svr.bind_to_any_port("127.0.0.1") : (svr.bind_to_port("127.0.0.1", porta) ? porta : -1);
  if (porta_ <= 0) {
    porta_ = 0;
    return Falha("não foi possível escutar em 127.0.0.1" + (porta ? ":" + std::to_string(porta) : std::string()) + ".");
  }
  fio_ = std::thread([&svr] { svr.listen_after_bind(); });
  return {};
}

void ServidorLocal::Parar() {
  eventos_.Fechar();
  if (svr_) svr_->stop();
  // Uma resposta da ponte cortada no meio parece falha à página, embora o trabalho tenha sido feito: a de
  // ConfirmarFechamento chega logo antes deste Parar e faria a página dizer que não salvou.
  {
    std::unique_lock trava(emCurso_->mu);
    emCurso_->cv.wait_for(trava, kEsperaChamadas, [&] { return emCurso_->pedidos.empty(); });
  }
  // O httplib só solta o fio de uma conexão ociosa quando ela expira: sem isto, fechar o aplicativo
  // esperaria por elas.
  if (porta_ > 0) EncerrarConexoes(porta_);
  if (fio_.joinable()) fio_.join();
}

}  // namespace verbeta
