// ServicoReferencia: o serviço de transcrição de referência, um servidor HTTP só no loopback.
//
// Atende o protocolo inteiro do cliente (envio retomável, envio multipart com chave de idempotência,
// estado, remoção e o corpo de erro) e injeta as falhas pedidas (falhas.h), pela linha de comando, por
// ServicoReferencia::falhas() ou pelo endpoint de controle:
//   POST   /_controle/falhas   uma regra por linha no corpo
//   DELETE /_controle/falhas   remove todas
//   GET    /_controle/pedidos  os pedidos recebidos até agora, em JSON
// Os bytes recebidos vão direto para arquivos na pasta dada; nada de um envio fica inteiro na memória.
// Um envio concluído vira um trabalho que os fios do motor transcrevem em segundo plano (executor.h); envios,
// trabalhos, peças e respostas ficam na pasta, e um serviço iniciado de novo nela continua de onde parou.
// Só um serviço por pasta (flock em "servico.trava"): um segundo Iniciar nela falha sem mexer em nada.
// Roda nos fios do servidor; todos os métodos públicos podem ser chamados de qualquer fio.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nucleo/base/erro.h"
#include "servico-referencia/falhas.h"
#include "servico-referencia/motor.h"

namespace verbeta::referencia {

struct ConfigServico {
  std::filesystem::path pasta{};      // vazia: uma pasta temporária, apagada ao parar
  std::string token{};                // quando dado, todo pedido precisa de "Authorization: Bearer <token>"
  std::string prefixo{};              // prefixo de caminho antes de "/v1" (ex.: "/api")
  int porta = 0;                      // 0: uma porta livre
  int fila = 1;                       // consultas em "na_fila"
  int passos = 2;                     // consultas em "processando"
  std::vector<RegraFalha> falhas{};
  ConfigMotor motor{};                // o motor criado na partida (CriarMotor) e os limites do executor
  std::shared_ptr<Motor> motorProprio{};  // quando dado, usado no lugar do criado por `motor` (testes)
};

// Um pedido recebido, para testes e diagnóstico.
struct PedidoRecebido {
  std::string metodo;
  std::string caminho;
  std::string rota;                               // a rota das regras de falha
  std::map<std::string, std::string> cabecalhos;  // os que o protocolo usa, como chegaram
  std::vector<std::string> partes;                // multipart: "nome" ou "nome;arquivo;tipo", na ordem
  std::int64_t bytesCorpo = 0;                    // bytes do corpo recebidos
  int status = 0;                                 // 0: conexão derrubada sem resposta
};

class ServicoReferencia {
 public:
  static Resultado<std::unique_ptr<ServicoReferencia>> Iniciar(ConfigServico config);
  ~ServicoReferencia();
  ServicoReferencia(const ServicoReferencia&) = delete;
  ServicoReferencia& operator=(const ServicoReferencia&) = delete;

  // "http://127.0.0.1:<porta>" seguido do prefixo.
  std::string Endereco() const;
  int Porta() const;
  Falhas& falhas();
  std::vector<PedidoRecebido> Pedidos() const;
  void Parar();

  class Impl;

 private:
  explicit ServicoReferencia(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace verbeta::referencia
