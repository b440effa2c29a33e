// Início e parada do serviço de referência e o atendimento comum a todas as rotas.
#include "servico-referencia/servico.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <regex>

#include "nucleo/json/escritor.h"
#include "servico-referencia/conexao.h"
#include "servico-referencia/servico_impl.h"

namespace verbeta::referencia {

using Impl = ServicoReferencia::Impl;

namespace {

// Only these headers are copied into each request record; every other header is left out of the
// log.
constexpr const char* kCabecalhosRegistrados[] = {"Authorization", "Content-Type",      "Upload-Offset",
                                                  "Idempotency-Key", "Content-Length", "Transfer-Encoding"};



}  // namespace

bool TokenAceito(const ConfigServico& config, const httplib::Request& req) {
  // With no token configured, every request is accepted, the control routes included.
  if (config.token.empty()) return true;
  // Comparação que não revela pelo tempo quantos caracteres do token conferem.
  const std::string recebido = req.get_header_value("Authorization"), esperado = "Bearer " + config.token;
  // Only the length can end the comparison early; the content is always compared in full.
  if (recebido.size() != esperado.size()) return false;
  unsigned diferenca = 0;
  // Differences are ORed together so the loop runs over every byte and the result is zero only if
  // all bytes match.
  for (std::size_t i = 0; i < recebido.size(); ++i)
    diferenca |= static_cast<unsigned char>(recebido[i]) ^ static_cast<unsigned char>(esperado[i]);
  return diferenca == 0;
}

// Keeps at most limite bytes but always consumes the whole body, since the callback never returns
// false. With limite 10 and chunks of 6 and 6, the second makes 12 > 10: corpo keeps 6 bytes and
// cabe stays false, so later chunks are dropped too.
bool LerCorpo(const httplib::Request& req, const httplib::ContentReader& ler, std::string& corpo, std::size_t limite) {
  bool cabe = true;
  auto guardar = [&](const char* dados, std::size_t n) {
    if (corpo.size() + n > limite) cabe = false;
    if (cabe) corpo.append(dados, n);
    return true;
  };
  // A multipart body can only be read with the parts reader; it is drained and reported as
  // unreadable.
  if (req.is_multipart_form_data()) {
    ler([](const httplib::MultipartFormData&) { return true; }, guardar);
    return false;
  }
  return ler(guardar) && cabe;
}

// Builds {"erro":{"codigo":...,"mensagem":...}}, or "{}" if the writer fails.
std::string CorpoErro(const std::string& codigo, const std::string& mensagem) {
  json::EscritorJson e;
  e.InicioObjeto();
  e.Membro("erro"), e.InicioObjeto();
  e.Membro("codigo"), e.Texto(codigo);
  e.Membro("mensagem"), e.Texto(mensagem);
  e.FimObjeto();
  e.FimObjeto();
  return e.Terminar().value_or("{}");
}

// Fills the request record with method, path, route label and the listed headers; the destructor
// adds the final status.
Impl::Atendimento::Atendimento(Impl& impl, const httplib::Request& req, httplib::Response& res, std::string rota)
    : impl_(impl), req_(req), res_(res) {
  registro.metodo = req.method;
  registro.caminho = req.path;
  registro.rota = std::move(rota);
  for (const char* nome : kCabecalhosRegistrados) {
    if (req.has_header(nome)) registro.cabecalhos[nome] = req.get_header_value(nome);
  }
}

// Appends the record with the status the response ended with, unless Derrubar already appended it.
Impl::Atendimento::~Atendimento() {
  if (registrado_) return;
  registro.status = res_.status;
  std::lock_guard trava(impl_.muPedidos);
  impl_.pedidos.push_back(std::move(registro));
}

// Drains the rest of the body, counting its bytes. Routes without a body pass nullptr.
void Impl::Atendimento::Descartar(const httplib::ContentReader* ler) {
  if (!ler) return;
  auto contar = [this](const char*, std::size_t n) {
    registro.bytesCorpo += static_cast<std::int64_t>(n);
    return true;
  };
  // O servidor só entrega um corpo multipart pelo leitor de partes.
  if (req_.is_multipart_form_data()) {
    (*ler)([](const httplib::MultipartFormData&) { return true; }, contar);
  } else {
    (*ler)(contar);
  }
}

// Status 0 marks a request whose connection was dropped.
void Impl::Atendimento::Derrubar() {
  // Registrado antes da queda: quem vê a conexão cair já encontra o pedido na lista.
  registro.status = 0;
  {
    std::lock_guard trava(impl_.muPedidos);
    impl_.pedidos.push_back(registro);
  }
  // Keeps the destructor from adding the same request a second time.
  registrado_ = true;
  // The connection is identified to DerrubarConexao by the request's local and remote ports.
  DerrubarConexao(req_.local_port, req_.remote_port);
}

// Checks the token, then takes at most one fault rule for this route. False means the response is
// already final and the route must return.
bool Impl::Atendimento::Preparar(const httplib::ContentReader* ler) {
  if (!TokenAceito(impl_.config, req_)) {
    Descartar(ler);
    Erro(401, "nao_autorizado", "Acesso não autorizado.");
    return false;
  }
  // The rule stays in falha so that Json, Offset and the routes can act on it later.
  falha = impl_.falhas.Consumir(registro.rota, false);
  if (!falha) return true;
  switch (falha->acao) {
    case AcaoFalha::Lento:
      // Waits valor milliseconds on parando, so the wait ends at once after Cancelar. The reset
      // leaves the response itself unchanged.
      impl_.parando->Esperar(std::chrono::milliseconds(falha->valor));
      falha.reset();
      return true;
    case AcaoFalha::Status:
      Descartar(ler);
      // Drains the body and answers with the rule's status; a 3xx status gets the redirect set by
      // Erro.
      Erro(falha->status, "falha_simulada", "Falha simulada com status " + std::to_string(falha->status) + ".");
      return false;
    case AcaoFalha::Derrubar:
      // Com corpo e um número de bytes, a rota derruba depois de recebê-los.
      if (ler && falha->valor > 0) return true;
      Derrubar();
      return false;
    case AcaoFalha::Vazio:
    case AcaoFalha::Html:
    case AcaoFalha::Cortado:
    case AcaoFalha::ErroTrabalho:
      // These actions change only the response, later in Json or Offset.
      return true;
  }
  return true;
}

void Impl::Atendimento::Erro(int status, const std::string& codigo, const std::string& mensagem) {
  res_.status = status;
  // 3xx statuses get only a Location header outside the service and no body.
  if (status >= 300 && status < 400) {
    // Um redirecionamento para fora do serviço: o cliente não deve segui-lo.
    res_.set_header("Location", "http://127.0.0.1:1/desvio");
    return;
  }
  res_.set_content(CorpoErro(codigo, mensagem), "application/json");
}

void Impl::Atendimento::Json(int status, std::string corpo) {
  res_.status = status;
  // Without a rule, the body is sent unchanged.
  if (!falha) return res_.set_content(corpo, "application/json");
  switch (falha->acao) {
    // Status only, with no body at all.
    case AcaoFalha::Vazio: return;
    case AcaoFalha::Html:
      return res_.set_content("<!DOCTYPE html><html><body><h1>Em manutenção</h1></body></html>", "text/html");
    // Declares the full length but writes half and returns false. For a 40-byte body,
    // Content-Length is 40 and 20 bytes are sent.
    case AcaoFalha::Cortado: {
      // Shared so the provider, which outlives this call, keeps owning the text.
      auto texto = std::make_shared<std::string>(std::move(corpo));
      res_.set_content_provider(texto->size(), "application/json",
                                [texto](std::size_t, std::size_t, httplib::DataSink& sink) {
                                  sink.write(texto->data(), texto->size() / 2);
                                  return false;
                                });
      return;
    }
    case AcaoFalha::Status:
    case AcaoFalha::Lento:
    case AcaoFalha::Derrubar:
    // These actions already took effect in Preparar, so the body goes out intact.
    case AcaoFalha::ErroTrabalho: return res_.set_content(corpo, "application/json");
  }
}

void Impl::Atendimento::Offset(int status, std::int64_t offset) {
  res_.status = status;
  // With a Vazio rule, the Upload-Offset header is left out too.
  if (!falha || falha->acao != AcaoFalha::Vazio) res_.set_header("Upload-Offset", std::to_string(offset));
}

void Impl::RegistrarRotas() {
  // Cada conexão aberta prende um fio; com poucos, testes com pedidos lentos esperariam uns pelos outros.
  // O servidor toma posse da fila criada aqui.
  srv.new_task_queue = [] { return new httplib::ThreadPool(16); };
  // Caminhos desconhecidos são recusados antes que o servidor leia o corpo deles para a memória.
  srv.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // The comma framing matches whole methods only. ", HEAD, GET, PATCH," contains ", GET," but
    // not ", ET,".
    auto conhecida = MetodosDaRota(req.path);
    if (conhecida && (", " + *conhecida + ",").find(", " + req.method + ",") != std::string::npos)
      return httplib::Server::HandlerResponse::Unhandled;
    if (conhecida) {
      // Known path with a wrong method: 405 with the allowed methods in Allow.
      res.status = 405;
      res.set_header("Allow", *conhecida);
      res.set_content(CorpoErro("metodo_nao_permitido", "Método não permitido."), "application/json");
    } else {
      // No body here; the error handler below adds the JSON.
      res.status = 404;
    }
    return httplib::Server::HandlerResponse::Handled;
  });
  srv.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    // Only statuses of 400 or more with an empty body get the generic JSON error.
    if (!res.body.empty() || res.status < 400) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(CorpoErro(res.status == 404 ? "nao_encontrado" : "requisicao_invalida",
                              res.status == 404 ? "Endereço não encontrado." : "Pedido inválido."),
                    "application/json");
    return httplib::Server::HandlerResponse::Handled;
  }));
  RotasEnvio();
  RotasTrabalho();
  RotasControle();
}

// Control paths are fixed; every other path must start with config.prefixo. With prefix "/api",
// "/api/v1/uploads/abc" leaves "/v1/uploads/abc" and gives "HEAD, GET, PATCH". regex_match needs
// the whole rest to match, and [^/]+ takes a single path segment.
std::optional<std::string> Impl::MetodosDaRota(const std::string& caminho) const {
  static const std::regex kEnvio("/v1/uploads/[^/]+"), kConcluir("/v1/uploads/[^/]+/concluir"),
      kTrabalho("/v1/transcricoes/[^/]+");
  if (caminho == "/_controle/falhas") return "POST, DELETE";
  if (caminho == "/_controle/pedidos") return "GET";
  if (!caminho.starts_with(config.prefixo)) return std::nullopt;
  std::string resto = caminho.substr(config.prefixo.size());
  if (resto == "/v1/uploads" || resto == "/v1/transcricoes") return "POST";
  if (std::regex_match(resto, kConcluir)) return "POST";
  if (std::regex_match(resto, kEnvio)) return "HEAD, GET, PATCH";
  if (std::regex_match(resto, kTrabalho)) return "GET, DELETE";
  return std::nullopt;
}

Resultado<std::unique_ptr<ServicoReferencia>> ServicoReferencia::Iniciar(ConfigServico config) {
  auto impl = std::make_unique<Impl>(std::move(config));
  std::error_code ec;
  // With no folder configured, a temporary one is created and removed when the service stops.
  if (impl->config.pasta.empty()) {
    std::string modelo = (std::filesystem::temp_directory_path(ec) / "servico-referencia-XXXXXX").string();
    if (!mkdtemp(modelo.data())) return Falha(ErroSistema(errno, "mkdtemp", modelo));
    impl->pastaTemporaria = modelo;
    impl->config.pasta = modelo;
  }
  // Um serviço por pasta: dois retomariam os mesmos trabalhos. A trava vale até o processo acabar.
  std::filesystem::create_directories(impl->config.pasta, ec);
  const auto arquivoTrava = impl->config.pasta / "servico.trava";
  impl->travaPasta = ::open(arquivoTrava.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (impl->travaPasta < 0) return Falha(ErroSistema(errno, "open", arquivoTrava.string()));
  // An exclusive non-blocking lock. EWOULDBLOCK means another process holds it; any other errno is
  // reported as a system error.
  if (::flock(impl->travaPasta, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return Falha(ErroSistema(errno, "flock", arquivoTrava.string()));
    return Falha("Outro serviço de transcrição já usa a pasta " + impl->config.pasta.string() +
                 "; pare-o antes de iniciar outro nela.");
  }
  // An engine supplied in the config takes precedence; otherwise one is created from config.motor.
  std::shared_ptr<Motor> motor = impl->config.motorProprio;
  if (!motor) {
    auto criado = CriarMotor(impl->config.motor);
    if (!criado) return Falha(criado.error());
    motor = std::move(*criado);
  }
  // Creating the executor and the store may throw filesystem_error, which becomes an error result.
  try {
    impl->executor = std::make_unique<Executor>(impl->config.pasta, std::move(motor), impl->config.motor);
    impl->armazem =
        std::make_unique<Armazem>(impl->config.pasta, impl->config.fila, impl->config.passos, *impl->executor);
  } catch (const std::filesystem::filesystem_error& e) {
    return Falha(Erro::Sistema(e.what()));
  }
  // The rules from the config are loaded before the routes can run.
  for (const auto& r : impl->config.falhas) impl->falhas.Acrescentar(r);
  impl->RegistrarRotas();
  // Port 0 picks any free port on 127.0.0.1. Otherwise the given port is bound, and a bind failure
  // sets porta to -1.
  impl->porta = impl->config.porta == 0 ? impl->srv.bind_to_any_port("127.0.0.1")
                                        : (impl->srv.bind_to_port("127.0.0.1", impl->config.porta) ? impl->config.porta : -1);
  if (impl->porta <= 0) return Falha("Não foi possível abrir a porta " + std::to_string(impl->config.porta) + ".");
  // The listener thread keeps a raw pointer; Parar joins that thread before the Impl is destroyed.
  Impl* p = impl.get();
  impl->fio = std::jthread([p] { p->srv.listen_after_bind(); });
  while (!impl->srv.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return std::unique_ptr<ServicoReferencia>(new ServicoReferencia(std::move(impl)));
}

// After Parar, travaPasta is -1 and pastaTemporaria is empty, so these steps are skipped. They run
// when an Impl is destroyed without Parar, as when Iniciar fails.
Impl::~Impl() {
  if (executor) executor->Parar();
  if (travaPasta >= 0) ::close(travaPasta);
  if (!pastaTemporaria.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(pastaTemporaria, ec);
  }
}

ServicoReferencia::ServicoReferencia(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ServicoReferencia::~ServicoReferencia() { Parar(); }

// Waits are cancelled first so slow handlers return, then the server stops and its thread is
// joined. After that the executor stops, the folder lock is released and the temporary folder is
// removed.
void ServicoReferencia::Parar() {
  impl_->parando->Cancelar();
  impl_->srv.stop();
  if (impl_->fio.joinable()) impl_->fio.join();
  if (impl_->executor) impl_->executor->Parar();
  if (impl_->travaPasta >= 0) {
    ::close(impl_->travaPasta);
    impl_->travaPasta = -1;
  }
  if (!impl_->pastaTemporaria.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(impl_->pastaTemporaria, ec);
    impl_->pastaTemporaria.clear();
  }
}

std::string ServicoReferencia::Endereco() const {
  // The address includes the configured prefix.
  return "http://127.0.0.1:" + std::to_string(impl_->porta) + impl_->config.prefixo;
}

int ServicoReferencia::Porta() const { return impl_->porta; }

Falhas& ServicoReferencia::falhas() { return impl_->falhas; }

std::vector<PedidoRecebido> ServicoReferencia::Pedidos() const {
  std::lock_guard trava(impl_->muPedidos);
  // Returns a copy taken under the lock, so the caller can read it while new requests arrive.
  return impl_->pedidos;
}

}  // namespace verbeta::referencia
