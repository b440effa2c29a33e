// MotorSubstituto: um servidor local (127.0.0.1) das APIs de transcrição que o serviço usa, para testes.
//
// Atende, como cada API documenta, conferindo a chave e cada campo (o desvio é 400 e fica em `problemas`):
// - POST /v1/audio/transcriptions (compatível com a OpenAI; chave "Bearer"): file com nome e tipo que
//   combinam, model, language=pt; para whisper-1 e modelos de servidores próprios, response_format=
//   verbose_json, timestamp_granularities[] = word e segment, temperature=0, prompt opcional; um modelo
//   "-diarize" exige diarized_json e chunking_strategy=auto e recusa prompt e granularidades; os
//   gpt-4o-*-transcribe recusam verbose_json com 400 "unsupported_value", como a API hospedada.
// - POST /v1/listen (chave "Token"): o áudio cru; model, language=pt-BR, punctuate, smart_format,
//   utterances, diarize, mip_opt_out=true, keyterm só com nova-3 (até 100).
// - POST /v2/upload, POST/GET/DELETE /v2/transcript[/<id>] (chave sem prefixo): tempos em ms; a transcrição
//   fica "processing" por `consultas` consultas, e apagar uma que não terminou é recusado (400).
// Os erros têm o corpo de cada API. Falhas programadas (uma por pedido, na ordem) vêm antes. Guarda o
// registro de cada pedido recebido, desde a chegada (também em GET /_registro, em JSON).
//
// Ações de falha, em texto: "NNN" (o status com um corpo de erro), "429:S" ou "503:S" (com Retry-After: S),
// "cota" (429 insufficient_quota), "detalhe" (404 {"detail": ...} de um servidor em Python), "erro200" (200
// com {"error": ...}), "cortado" (200 cujo corpo para no meio), "nao_json" (200 com HTML), "lento=MS".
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
#include <optional>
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
// As três falas de exemplo (dois falantes, 0 a 6 s) em cada API: diarized_json, /listen e /v2/transcript.
std::string RespostaDiarizada();
std::string RespostaListen(bool diarize);
std::string TranscricaoPronta(const std::string& id, bool falantes);
// "palavras", "segmentos", "falantes" ou "vazia".
Resultado<FormaResposta> LerForma(std::string_view nome);

// Uma falha programada, lida do texto da ação.
struct AcaoFalha {
  enum class Tipo { Status, Cortado, NaoJson, Lento, Cota, Detalhe, Erro200 } tipo = Tipo::Status;
  int status = 0;
  int retryAfter = -1;  // -1: sem o cabeçalho
  std::chrono::milliseconds demora{0};
};
Resultado<AcaoFalha> LerAcao(std::string_view texto);

struct PedidoRecebido {
  std::chrono::steady_clock::time_point chegada;
  std::string metodo, caminho;
  std::multimap<std::string, std::string> campos;  // os campos do formulário, da consulta ou do JSON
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
    int consultas = 2;                 // consultas em "processing" antes de uma transcrição ficar pronta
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
  // As transcrições criadas em /v2/transcript e se cada uma foi apagada.
  std::map<std::string, bool> Transcricoes() const;

 private:
  struct Transcricao {
    bool falantes = false;
    int consultas = 0;
    bool apagada = false;
  };
  void atender(const httplib::Request& pedido, httplib::Response& resposta);
  void atenderListen(const httplib::Request& pedido, httplib::Response& resposta);
  void atenderTranscricao(const httplib::Request& pedido, httplib::Response& resposta);
  // Registra o pedido e consome a falha programada; true quando já respondeu (chave errada ou falha).
  bool comecar(const httplib::Request& req, httplib::Response& res, PedidoRecebido p, const std::string& chaveEsperada,
               std::size_t& indice, std::optional<AcaoFalha>& acao);
  void registrar(std::size_t indice, int status);

  Config config_;
  std::unique_ptr<httplib::Server> servidor_;
  int porta_ = 0;
  std::thread fio_;
  mutable std::mutex mu_;
  std::condition_variable parar_;            // acorda as respostas lentas no fim
  bool parando_ = false;                     // guardado por mu_
  std::deque<AcaoFalha> acoes_;                 // guardado por mu_
  std::vector<PedidoRecebido> pedidos_;      // guardado por mu_
  std::map<std::string, Transcricao> transcricoes_;  // guardado por mu_
  int proximoId_ = 1;                        // guardado por mu_
};

}  // namespace verbeta::teste
