// Motor: quem transforma o áudio de um trabalho (ou de uma peça dele) em falas; escolhido na partida do serviço.
//
// O serviço entrega ao motor um arquivo de áudio já no disco e as opções do trabalho; o motor devolve o
// resultado com tempos relativos ao início desse arquivo. Cortar gravações longas em peças, deslocar os
// tempos e juntar as peças é do executor dos trabalhos, não do motor.
// Implementações: o roteiro determinístico (padrão, sem rede), servidores da API de transcrição compatível
// com a da OpenAI, e as APIs de áudio gravado de dois serviços hospedados que separam falantes (um pedido
// com o áudio no corpo; ou envio, criação, consulta e remoção da transcrição). Transcrever pode ser
// chamado de vários fios ao mesmo tempo.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "nucleo/api/opcoes.h"
#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"

namespace verbeta::referencia {

struct PedidoMotor {
  std::filesystem::path audio;  // o áudio como recebido, ou uma peça cortada dele
  std::string nomeArquivo;      // o nome do arquivo enviado ao motor (ex.: "audio.ogg")
  std::string tipoConteudo;     // o tipo do conteúdo que combina com o nome (ex.: "audio/ogg")
  double duracaoS = 0;          // duração deste arquivo; os tempos da resposta ficam em [0, duracaoS]
  std::int64_t bytes = 0;       // tamanho deste arquivo
  Opcoes opcoes;                // opções do trabalho (falantes, vocabulário, duração total)
};

// O maior pedaço de áudio que o motor aceita num pedido.
struct LimitesMotor {
  std::int64_t bytes = 24'000'000;
  double segundos = 0;  // 0: sem limite de duração
};

class Motor {
 public:
  virtual ~Motor() = default;
  virtual LimitesMotor Limites() const { return {}; }
  // Se as falas das respostas a este trabalho trazem vozes distintas que valem manter. Sem isso, o
  // resultado tem um falante só e as peças não se sobrepõem.
  virtual bool SeparaFalantes(const Opcoes&) const { return false; }
  // O resultado com ids, falantes e tempos relativos ao arquivo do pedido. Um erro é uma frase em
  // português que nunca contém a chave de acesso; o cancelamento ou o prazo de `ctx` devolvem o erro
  // do contexto. Tentativas e esperas entre elas ficam dentro do motor.
  virtual Resultado<ResultadoTranscricao> Transcrever(const PedidoMotor& pedido, const Ctx& ctx) = 0;
};

// Como o serviço transcreve, lido da linha de comando e do ambiente na partida.
struct ConfigMotor {
  std::string tipo = "roteiro";  // --motor: "roteiro" (padrão), "openai", "deepgram" ou "assemblyai"
  std::string url{};             // --motor-url: base da API; vazia: o endereço publicado do fornecedor
  std::string modelo{};          // --motor-modelo; vazio: o padrão do motor
  std::string chave{};           // só da variável de ambiente VBT_MOTOR_CHAVE; nunca registrada
  std::int64_t limiteBytes = 0;  // --motor-limite-mb: áudio maior é cortado em peças; 0: o do motor
  double limiteS = 0;            // --motor-limite-s: áudio mais longo é cortado; 0: o do motor
  double sobreposicaoS = 30;     // --motor-sobreposicao-s: trecho comum entre peças, quando há falantes
  int paralelo = 2;              // --motor-paralelo: peças no motor ao mesmo tempo
  int prazoS = 900;              // --motor-prazo-s: tempo máximo de uma peça, mais 2 s por segundo de áudio
  // Base das esperas entre tentativas (1, 2, 4 e 8 vezes ela) e unidade do Retry-After; os testes a encurtam.
  std::chrono::milliseconds esperaBase{1000};
};

// O prazo de uma peça: o da configuração mais o dobro da duração dela (um servidor sem GPU leva mais que
// o tempo do áudio).
int PrazoDaPeca(int prazoS, double duracaoS);

// O motor da configuração; erro quando o tipo é desconhecido ou falta o que ele precisa.
Resultado<std::unique_ptr<Motor>> CriarMotor(const ConfigMotor& config);

}  // namespace verbeta::referencia
