// Falhas: as regras de falha que o serviço de referência injeta, para testes e para experimentar o aplicativo.
//
// Uma regra é "rota:ação[:vezes]". Rotas: criar (POST /v1/uploads), consultar (HEAD do envio), parte
// (PATCH), concluir, enviar (POST /v1/transcricoes), status (GET do trabalho), apagar, ou * (qualquer).
// Ações:
//   NNN          responde esse status com o corpo de erro (um 3xx leva Location e nenhum corpo)
//   vazio        sucesso com corpo vazio (em consultar e parte: sem "Upload-Offset")
//   html         sucesso com uma página HTML no lugar do JSON
//   cortado      sucesso com o JSON cortado ao meio e a conexão derrubada
//   lento=MS     espera MS milissegundos antes de atender
//   derrubar[=N] derruba a conexão sem resposta, depois de receber N bytes do corpo (em parte e enviar)
//   erro         o próximo trabalho criado pela rota termina em "erro"
// `vezes` é quantas vezes a regra vale (1 quando omitido; 0 = sempre). Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/base/erro.h"

namespace verbeta::referencia {

enum class AcaoFalha { Status, Vazio, Html, Cortado, Lento, Derrubar, ErroTrabalho };

struct RegraFalha {
  std::string rota;
  AcaoFalha acao = AcaoFalha::Status;
  int status = 0;            // Status
  std::int64_t valor = 0;    // Lento: milissegundos; Derrubar: bytes do corpo antes de derrubar
  int vezes = 1;             // 0 = sempre
};

Resultado<RegraFalha> LerRegraFalha(std::string_view texto);

class Falhas {
 public:
  void Acrescentar(RegraFalha regra);
  void Limpar();
  // A primeira regra da rota que vale agora (ErroTrabalho só quando `criandoTrabalho`), gastando uma vez.
  std::optional<RegraFalha> Consumir(std::string_view rota, bool criandoTrabalho);

 private:
  std::mutex mu_;
  std::vector<RegraFalha> regras_;  // guardado por mu_
};

}  // namespace verbeta::referencia
