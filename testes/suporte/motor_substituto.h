// MotorSubstituto: um servidor local (127.0.0.1) da API de transcrição compatível com a da OpenAI, para testes.
//
// Atende POST /v1/audio/transcriptions: confere cada campo do formulário como a API documenta (file com nome
// e tipo que combinam, model, language=pt, response_format=verbose_json, timestamp_granularities[] = word e
// segment, temperature=0, prompt opcional) e a chave em Authorization; campo errado é 400 e fica anotado
// em `problemas`. Responde uma das formas de resposta documentadas; falhas programadas (uma por pedido, na
// ordem) vêm antes. Guarda o registro de cada pedido recebido, desde a chegada (também em GET /_registro,
// em JSON).
//
// Ações de falha, em texto: "NNN" (o status com um corpo de erro), "429:S" ou "503:S" (com Retry-After: S),
// "cortado" (200 cujo corpo para no meio), "nao_json" (200 com HTML), "lento=MS" (responde depois de MS).
//
//   MotorSubstituto m({.chave = "k"});
//   m.Programar({"429:1", "500"});
//   ... Url() é a base, ex.: "http://127.0.0.1:41234/v1"
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "nucleo/base/erro.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace verbeta::teste {

enum class FormaResposta {
  PalavrasNoTopo,       // "words" no topo, sem probabilidade (a forma da API hospedada)
  PalavrasPorSegmento,  // "words" em cada segmento, com espaço na frente e "probability"
  Falantes,             // segmentos com rótulo "speaker"
  Vazia,                // nada foi dito
};

// O corpo verbose_json de cada forma: tempos entre 0 e 6,5 s.
std::string RespostaDeExemplo(FormaResposta forma);
// "palavras", "segmentos", "falantes" ou "vazia".
Resultado<FormaResposta> LerForma(std::string_view nome);

// Uma falha programada, lida do texto da ação.
struct AcaoFalha {
  enum class Tipo { Status, Cortado, NaoJson, Lento } tipo = Tipo::Status;
  int status = 0;
  int retryAfter = -1;  // -1: sem o cabeçalho
  std::chrono::milliseconds demora{0};
};
Resultado<AcaoFalha> LerAcao(std::string_view texto);

struct PedidoRecebido {
  std::chrono::steady_clock::time_point chegada;
  std::multimap<std::string, std::string> campos;  // os campos de texto do formulário
  std::string nomeArquivo, tipoArquivo;
  std::int64_t bytesArquivo = 0;
  std::string sha256Arquivo;
  std::vector<std::string> problemas;  // o que não seguiu a API documentada (vazio: tudo certo)
  int status = 0;                      // o que o substituto respondeu; 0 enquanto ainda não respondeu
};

class MotorSubstituto {
 public:
  struct Config {
    std::string chave{};               // vazia: o pedido não pode trazer Authorization
    std::string modelo = "whisper-1";  // o "model" esperado
    FormaResposta forma = FormaResposta::PalavrasPorSegmento;
    int porta = 0;                     // 0: uma porta livre
  };

  explicit MotorSubstituto(Config config);
  MotorSubstituto() : MotorSubstituto(Config{}) {}
  ~MotorSubstituto();
  MotorSubstituto(const MotorSubstituto&) = delete;
  MotorSubstituto& operator=(const MotorSubstituto&) = delete;

  std::string Url() const;
  // Acrescenta falhas para os próximos pedidos; erro quando uma ação não é reconhecida.
  Resultado<void> Programar(const std::vector<std::string>& acoes);
  std::vector<PedidoRecebido> Pedidos() const;
  // O registro em JSON: uma lista com um objeto por pedido; "campos" leva a lista dos valores de cada nome.
  std::string RegistroJson() const;

 private:
  void atender(const httplib::Request& pedido, httplib::Response& resposta);

  Config config_;
  std::unique_ptr<httplib::Server> servidor_;
  int porta_ = 0;
  std::thread fio_;
  mutable std::mutex mu_;
  std::condition_variable parar_;            // acorda as respostas lentas no fim
  bool parando_ = false;                     // guardado por mu_
  std::deque<AcaoFalha> acoes_;                 // guardado por mu_
  std::vector<PedidoRecebido> pedidos_;      // guardado por mu_
};

}  // namespace verbeta::teste
