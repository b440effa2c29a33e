// Fuzz das rotas do serviço de referência: pedidos HTTP crus entregues ao atendimento do servidor, sem soquete.
//
// A entrada é uma sequência de pedidos numa mesma conexão. Depois de cada resposta que traz um "id", o texto
// "@id" nos pedidos seguintes passa a valer esse id, para que uma sequência alcance o envio, a parte, a
// conclusão, o estado e a remoção de um mesmo trabalho. O armazém e as regras de falha começam vazios a cada
// entrada. Com VBT_FUZZ_MOSTRAR no ambiente, cada resposta vai para a saída de erro (para conferir sementes).
#include <httplib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "servico-referencia/servico_impl.h"

namespace {

using verbeta::referencia::Armazem;
using verbeta::referencia::ConfigServico;
using Impl = verbeta::referencia::ServicoReferencia::Impl;

// Uma conexão em memória: lê da entrada e guarda a resposta.
class FluxoMemoria : public httplib::Stream {
 public:
  explicit FluxoMemoria(std::string entrada) : entrada_(std::move(entrada)) {}

  bool is_readable() const override { return true; }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, std::size_t size) override {
    std::size_t n = std::min(size, entrada_.size() - posicao_);
    std::memcpy(ptr, entrada_.data() + posicao_, n);
    posicao_ += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, std::size_t size) override {
    resposta_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 40000; }
  void get_local_ip_and_port(std::string& ip, int& port) const override { ip = "127.0.0.1", port = 8787; }
  socket_t socket() const override { return INVALID_SOCKET; }

  bool Acabou() const { return posicao_ >= entrada_.size(); }
  // O que falta ler, com "@id" trocado pelo id dado.
  std::string Resto(const std::string& id) const {
    std::string resto = entrada_.substr(posicao_);
    for (std::size_t i = 0; !id.empty() && (i = resto.find("@id", i)) != std::string::npos; i += id.size())
      resto.replace(i, 3, id);
    return resto;
  }
  const std::string& Resposta() const { return resposta_; }

 private:
  std::string entrada_;
  std::size_t posicao_ = 0;
  std::string resposta_;
};

// O atendimento de uma conexão é protegido no servidor; esta classe só o torna alcançável.
struct Atendente : httplib::Server {
  using httplib::Server::process_request;
};

// O valor de "id" na resposta, quando houver.
std::string IdDaResposta(const std::string& resposta) {
  constexpr std::string_view kChave = "\"id\":\"";
  auto i = resposta.rfind(kChave);
  if (i == std::string::npos) return {};
  i += kChave.size();
  auto fim = resposta.find('"', i);
  return fim == std::string::npos ? std::string() : resposta.substr(i, fim - i);
}

struct Servico {
  std::filesystem::path pasta;
  std::unique_ptr<Impl> impl;

  Servico() {
    std::string modelo = (std::filesystem::temp_directory_path() / "rotas-fuzz-XXXXXX").string();
    if (!mkdtemp(modelo.data())) std::abort();
    pasta = modelo;
    ConfigServico config;
    config.pasta = pasta / "armazem";
    config.fila = 1;
    config.passos = 1;
    impl = std::make_unique<Impl>(config);
    // As esperas de "lento" voltam na hora: o que interessa é o caminho, não o tempo.
    impl->parando->Cancelar();
    impl->RegistrarRotas();
  }
  ~Servico() {
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
  }

  void Reiniciar() {
    impl->armazem.reset();
    if (impl->executor) impl->executor->Parar();
    impl->executor.reset();
    std::error_code ec;
    std::filesystem::remove_all(impl->config.pasta, ec);
    // O roteiro com um fio só: a transcrição é instantânea e o que interessa são as rotas.
    verbeta::referencia::ConfigMotor motor;
    motor.paralelo = 1;
    auto roteiro = verbeta::referencia::CriarMotor(motor);
    if (!roteiro) std::abort();
    impl->executor = std::make_unique<verbeta::referencia::Executor>(
        impl->config.pasta, std::shared_ptr<verbeta::referencia::Motor>(std::move(*roteiro)), motor);
    impl->armazem =
        std::make_unique<Armazem>(impl->config.pasta, impl->config.fila, impl->config.passos, *impl->executor);
    impl->falhas.Limpar();
    impl->pedidos.clear();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  static Servico servico;
  static const bool mostrar = std::getenv("VBT_FUZZ_MOSTRAR") != nullptr;
  servico.Reiniciar();
  auto atender = &Atendente::process_request;
  std::string entrada(reinterpret_cast<const char*>(dados), tamanho), id;
  for (int pedido = 0; pedido < 8 && !entrada.empty(); ++pedido) {
    FluxoMemoria fluxo(entrada);
    bool fechada = false;
    bool ok = (servico.impl->srv.*atender)(fluxo, false, fechada, {});
    if (mostrar) std::fprintf(stderr, "%s\n----\n", fluxo.Resposta().c_str());
    if (auto novo = IdDaResposta(fluxo.Resposta()); !novo.empty()) id = novo;
    if (!ok || fechada || fluxo.Acabou()) break;
    entrada = fluxo.Resto(id);
  }
  return 0;
}
