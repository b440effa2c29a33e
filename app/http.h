// Pedido e resposta HTTP como o App os vê, sem depender do servidor que o shell usa.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verbeta {

using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

// Valor do primeiro cabeçalho com esse nome (sem distinguir maiúsculas), ou vazio.
std::string ValorCabecalho(const Cabecalhos& cabecalhos, std::string_view nome);

struct PedidoHttp {
  std::string metodo;
  std::string caminho;  // já decodificado
  Cabecalhos cabecalhos;
  bool janela = false;  // pedido da visão web da própria janela (WebKitGTK)

  std::string Cabecalho(std::string_view nome) const { return ValorCabecalho(cabecalhos, nome); }
};

// Descritor de arquivo aberto só para leitura; fechado quando o último dono o solta.
class ArquivoAberto {
 public:
  explicit ArquivoAberto(int fd) : fd_(fd) {}
  ~ArquivoAberto();
  ArquivoAberto(const ArquivoAberto&) = delete;
  ArquivoAberto& operator=(const ArquivoAberto&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

struct RespostaHttp {
  int status = 200;
  Cabecalhos cabecalhos;
  std::string corpo;
  // Quando presente, o corpo são `tamanho` bytes deste arquivo a partir de `inicio`, copiados aos poucos.
  std::shared_ptr<ArquivoAberto> arquivo;
  std::int64_t inicio = 0;
  std::int64_t tamanho = 0;
  bool semCorpo = false;  // HEAD: os cabeçalhos descrevem o corpo, que não vai

  void Definir(std::string_view nome, std::string valor);
  void Remover(std::string_view nome);
  std::string Cabecalho(std::string_view nome) const { return ValorCabecalho(cabecalhos, nome); }
};

// Resposta de erro em texto puro (UTF-8, sem adivinhação de tipo): a mensagem e uma quebra de linha, sem corpo de
// arquivo; os outros cabeçalhos de `r` ficam.
RespostaHttp ErroEmTexto(RespostaHttp r, int status, std::string_view mensagem);

// O 404 de um endereço que não leva a gravação nenhuma.
RespostaHttp NaoEncontrado();
// O motivo que a faixa da forma de onda mostra quando os picos não vêm, sem outro mais preciso.
inline constexpr std::string_view kPicosIndisponiveis = "Não foi possível carregar a forma de onda.";

}  // namespace verbeta
