// A trava da pasta de dados, o soquete dos pedidos e a entrega de um pedido pela segunda partida.
#include "shell/instancia.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"

namespace verbeta {

namespace fs = std::filesystem;

namespace {

// File names inside the data folder. The limit caps one request at 64 KiB.
constexpr const char* kTrava = "instancia.trava";
constexpr const char* kSoquete = "instancia.sock";
constexpr std::size_t kMaxPedido = 64 << 10;
constexpr auto kPrazoLeitura = std::chrono::seconds(2);
constexpr std::string_view kRecibo = "ok\n";

// Resets to -1 so a second call or the destructor never closes a reused descriptor.
void Fechar(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// O endereço do soquete da pasta. Um caminho longo demais para sockaddr_un passa pela pasta já aberta
// (/proc/self/fd/N/...), que fica aberta em `pasta` enquanto o endereço for usado.
std::optional<sockaddr_un> Endereco(const fs::path& dados, int& pasta) {
  sockaddr_un endereco{};
  endereco.sun_family = AF_UNIX;
  std::string caminho = (dados / kSoquete).string();
  // The limit counts the terminating NUL, hence the >= check.
  if (caminho.size() >= sizeof endereco.sun_path) {
    pasta = ::open(dados.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (pasta < 0) return std::nullopt;
    caminho = "/proc/self/fd/" + std::to_string(pasta) + "/" + kSoquete;
    if (caminho.size() >= sizeof endereco.sun_path) return std::nullopt;
  }
  // Copies the terminating NUL too.
  std::memcpy(endereco.sun_path, caminho.c_str(), caminho.size() + 1);
  return endereco;
}

// For example, 2500 ms becomes tv_sec 2 and tv_usec 500000, applied to both receive and send.
void DefinirPrazo(int fd, std::chrono::milliseconds prazo) {
  timeval t{};
  t.tv_sec = static_cast<time_t>(prazo.count() / 1000);
  t.tv_usec = static_cast<suseconds_t>((prazo.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

bool EscreverTudo(int fd, std::string_view texto) {
  while (!texto.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. Partial sends are
    // continued.
    ssize_t n = ::send(fd, texto.data(), texto.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    texto.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Lê até a primeira quebra de linha (sem ela), o fim da conexão ou o limite.
std::optional<std::string> LerLinha(int fd) {
  std::string texto;
  char bloco[4096];
  while (texto.size() < kMaxPedido) {
    ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    texto.append(bloco, static_cast<std::size_t>(n));
    if (auto fim = texto.find('\n'); fim != std::string::npos) return texto.substr(0, fim);
  }
  // Reaching the limit without a newline yields nullopt. A connection that ends early returns what
  // arrived, even if empty.
  return texto.size() < kMaxPedido ? std::optional(texto) : std::nullopt;
}

}  // namespace

// Emits one compact JSON line, for example {"arquivo":"/tmp/a.txt"}. A failed writer falls back to
// "{}".
std::string CodificarPedido(const PedidoInstancia& pedido) {
  json::EscritorJson e;
  e.InicioObjeto();
  e.Membro("arquivo");
  e.Texto(pedido.arquivo);
  e.FimObjeto();
  return e.Terminar().value_or("{}");
}

// Unknown members are ignored. Only "arquivo" is read.
Resultado<PedidoInstancia> LerPedido(std::string_view texto) {
  PedidoInstancia pedido;
  auto ok = json::LerJson(texto, json::Destino::Objeto([&](std::string_view nome) {
                            return nome == "arquivo" ? json::Destino::Texto(pedido.arquivo) : json::Destino::Ignorar();
                          }),
                          json::Extensao::ValorUnico);
  if (!ok) return Falha(ok.error());
  return pedido;
}

PosseDados PosseDados::Tomar(const fs::path& dados) {
  PosseDados posse;
  std::error_code erro;
  fs::create_directories(dados, erro);
  // The lock is held on an open descriptor with flock, not by the file's existence. O_NOFOLLOW
  // refuses a symlink in its place.
  posse.trava_ = ::open((dados / kTrava).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (posse.trava_ < 0) return posse;
  int r;
  do r = ::flock(posse.trava_, LOCK_EX | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r != 0) {
    // EWOULDBLOCK means another process holds the lock. Any other error is reported as SemTrava.
    posse.situacao_ = errno == EWOULDBLOCK ? Situacao::Ocupada : Situacao::SemTrava;
    Fechar(posse.trava_);
    return posse;
  }
  posse.situacao_ = Situacao::Dono;

  // Com a trava, um soquete que ficou na pasta é de um processo que já terminou.
  posse.soquete_ = dados / kSoquete;
  ::unlink(posse.soquete_.c_str());
  int pasta = -1;
  auto endereco = Endereco(dados, pasta);
  posse.escuta_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // If any step fails, the folder stays owned, without a listening socket.
  if (!endereco || posse.escuta_ < 0 ||
      ::bind(posse.escuta_, reinterpret_cast<const sockaddr*>(&*endereco), sizeof *endereco) != 0 ||
      ::chmod(posse.soquete_.c_str(), 0600) != 0 || ::listen(posse.escuta_, 8) != 0) {
    // Sem o canal a sessão funciona; só a segunda partida não terá a quem entregar o pedido.
    Fechar(posse.escuta_);
  }
  // The directory descriptor is only needed during bind and is closed on every path.
  Fechar(pasta);
  return posse;
}

PosseDados::PosseDados(PosseDados&& outra) noexcept { *this = std::move(outra); }

PosseDados& PosseDados::operator=(PosseDados&& outra) noexcept {
  if (this != &outra) {
    soltar();
    situacao_ = outra.situacao_;
    // Moved-from descriptors become -1, so the source's destructor releases nothing.
    trava_ = std::exchange(outra.trava_, -1);
    escuta_ = std::exchange(outra.escuta_, -1);
    soquete_ = std::exchange(outra.soquete_, {});
  }
  return *this;
}

PosseDados::~PosseDados() { soltar(); }

void PosseDados::soltar() {
  // O soquete sai antes da trava: depois dela a pasta já pode ser de outro processo.
  if (escuta_ >= 0 && !soquete_.empty()) ::unlink(soquete_.c_str());
  Fechar(escuta_);
  Fechar(trava_);
}

// Retries every 50 ms until `prazo`, because the lock holder may not be listening yet.
Resultado<void> EntregarPedido(const fs::path& dados, const PedidoInstancia& pedido, std::chrono::milliseconds prazo) {
  const auto fim = std::chrono::steady_clock::now() + prazo;
  const std::string linha = CodificarPedido(pedido) + "\n";
  for (;;) {
    int pasta = -1;
    auto endereco = Endereco(dados, pasta);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool conectou = endereco && fd >= 0 &&
                    ::connect(fd, reinterpret_cast<const sockaddr*>(&*endereco), sizeof *endereco) == 0;
    Fechar(pasta);
    if (conectou) {
      auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
      // The connection gets at least 500 ms even when the overall deadline has almost passed.
      DefinirPrazo(fd, std::max(resta, std::chrono::milliseconds(500)));
      // Delivered only if the owner replies with exactly "ok" on one line.
      bool entregue = EscreverTudo(fd, linha) && LerLinha(fd).value_or("") + "\n" == kRecibo;
      Fechar(fd);
      if (entregue) return {};
      // A connection that accepted but gave no receipt is not retried.
      return Falha("o Verbeta já está aberto com esta pasta de dados, mas não respondeu.");
    }
    Fechar(fd);
    if (std::chrono::steady_clock::now() >= fim) {
      return Falha("o Verbeta já está aberto com esta pasta de dados, mas não recebe pedidos.");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

ReceptorPedidos::ReceptorPedidos(int escuta, std::function<void(PedidoInstancia)> aoReceber)
    : escuta_(escuta), aoReceber_(std::move(aoReceber)) {
  // The pipe wakes poll for shutdown. Without it or a listening socket, no thread starts.
  if (escuta_ < 0 || ::pipe2(acordar_, O_CLOEXEC) != 0) return;
  fio_ = std::thread([this] { atender(); });
}

// One byte on the pipe makes atender return, so join cannot hang on poll.
ReceptorPedidos::~ReceptorPedidos() {
  if (fio_.joinable()) {
    char c = 1;
    (void)!::write(acordar_[1], &c, 1);
    fio_.join();
  }
  Fechar(acordar_[0]);
  Fechar(acordar_[1]);
}

void ReceptorPedidos::atender() {
  for (;;) {
    pollfd p[2] = {{escuta_, POLLIN, 0}, {acordar_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Any event on the wake pipe stops the loop, even with connections pending.
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ucred quem{};
    socklen_t tamanho = sizeof quem;
    // 0600 já barra os outros usuários; a credencial confere de novo, caso a pasta seja compartilhada.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &quem, &tamanho) == 0 && quem.uid == ::geteuid()) {
      DefinirPrazo(fd, kPrazoLeitura);
      if (auto linha = LerLinha(fd)) {
        if (auto pedido = LerPedido(*linha)) {
          // The callback runs on this receiver thread. The receipt is sent only after it returns,
          // and an unreadable request gets none.
          aoReceber_(std::move(*pedido));
          EscreverTudo(fd, kRecibo);
        }
      }
    }
    ::close(fd);
  }
}

}  // namespace verbeta
