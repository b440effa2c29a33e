// Cliente HTTP sobre a libcurl: um pedido por chamada, com prazo, cancelamento imediato e corpo limitado.
//
// ExecutarHttp bloqueia o fio que chama até a resposta terminar (ou o corpo chegar ao limite), a
// transferência falhar ou o Contexto ser cancelado; o cancelamento aborta a transferência na hora
// (curl_multi_wakeup), também no meio de um envio. Cada chamada tem seus próprios handles: vários fios
// podem chamar ao mesmo tempo. Um 3xx volta como resposta, a menos que o pedido peça para seguir
// redirecionamentos (só http e https, no máximo 10). TLS com os certificados do sistema.
//
// Falhas sem resposta são traduzidas aqui, uma vez: o erro do Contexto quando foi cancelado, o erro do
// leitor do corpo quando foi ele que falhou, PrazoEsgotado quando o prazo do pedido venceu e um erro
// do Sistema com o texto da libcurl nos demais casos. O status HTTP é dado: quem chama decide o que
// ele significa.
//
//   PedidoHttp p{.metodo = "GET", .url = "https://exemplo/v1/x", .limiteCorpo = 1 << 20};
//   auto r = ExecutarHttp(ctx, p);
//   if (r && r->status == 200 && !r->falhaCorpo) usar(r->corpo);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"

namespace verbeta {

// Preenche `destino` com o próximo bloco do corpo do pedido: quantos bytes escreveu (0 no fim) ou um
// erro, que aborta o pedido e é devolvido sem mudança por ExecutarHttp.
using LeitorCorpo = std::function<Resultado<std::size_t>(char* destino, std::size_t tamanho)>;
// Recebe cada bloco do corpo de uma resposta 2xx; um erro interrompe a transferência (falhaCorpo).
using EscritorCorpo = std::function<Resultado<void>(std::string_view bloco)>;

struct CabecalhoHttp {
  std::string nome{};
  std::string valor{};
};

inline constexpr std::int64_t kSemLimite = -1;

struct PedidoHttp {
  std::string metodo = "GET";
  std::string url{};
  std::vector<CabecalhoHttp> cabecalhos{};
  // O corpo: nenhum, um texto (que deve durar até o fim da chamada) ou um leitor. POST sem corpo
  // vai com Content-Length 0.
  std::optional<std::string_view> corpo{};
  LeitorCorpo leitorCorpo{};
  std::int64_t tamanhoCorpo = -1;  // do leitor: conhecido (Content-Length) ou -1 (em blocos, chunked)
  std::chrono::milliseconds prazo{0};  // do pedido inteiro; 0 = só o do Contexto
  bool seguirRedirecionamentos = false;
  // Bytes lidos do corpo de uma resposta 2xx (para `corpo` ou para o escritor); 0 = não lê o corpo.
  std::int64_t limiteCorpo = 0;
  // Bytes guardados do corpo de uma resposta fora de 2xx.
  std::int64_t limiteCorpoErro = 64 * 1024;
  EscritorCorpo escritorCorpo{};  // quando dado, o corpo 2xx vai para ele em vez de `corpo`
  // Quando diferente de 0, só uma resposta com este status vai ao escritor; outra 2xx é lida como uma
  // fora de 2xx (até limiteCorpoErro), para que nada dela chegue a quem grava.
  int statusDoEscritor = 0;
};

struct RespostaHttp {
  int status = 0;
  std::vector<CabecalhoHttp> cabecalhos{};
  std::string corpo{};
  bool corpoExcedido = false;      // o corpo passava do limite: a leitura parou nele
  std::optional<Erro> falhaCorpo{};  // a transferência falhou depois dos cabeçalhos (corpo incompleto)

  // O valor do primeiro cabeçalho com esse nome (sem distinguir maiúsculas), sem espaços nas pontas.
  std::optional<std::string_view> Cabecalho(std::string_view nome) const;
  bool Sucesso() const { return status >= 200 && status < 300; }
};

// Confere se o endereço é uma URL http ou https que a libcurl aceita, sem enviar nada.
Resultado<void> ValidarUrlHttp(const std::string& url);

Resultado<RespostaHttp> ExecutarHttp(const Ctx& ctx, const PedidoHttp& pedido);

}  // namespace verbeta
