// Escolha do motor pela configuração, e o motor do roteiro determinístico.
#include "servico-referencia/motor.h"

#include <algorithm>
#include <cmath>

#include "servico-referencia/motor_assemblyai.h"
#include "servico-referencia/motor_deepgram.h"
#include "servico-referencia/motor_openai.h"
#include "servico-referencia/transcricao.h"

namespace verbeta::referencia {

namespace {

// O roteiro: as falas de exemplo sobre a linha do tempo do arquivo, sem rede.
class MotorRoteiro final : public Motor {
 public:
  Resultado<ResultadoTranscricao> Transcrever(const PedidoMotor& pedido, const Ctx& ctx) override {
    if (auto v = ctx->Verificar(); !v) return std::unexpected(v.error());
    Opcoes opcoes = pedido.opcoes;
    if (std::isfinite(pedido.duracaoS) && pedido.duracaoS > 0) opcoes.DuracaoS = pedido.duracaoS;
    return referencia::Transcrever(opcoes, pedido.bytes);
  }
  // As falas de exemplo já vêm com os falantes pedidos.
  bool SeparaFalantes(const Opcoes&) const override { return true; }
};

}  // namespace

int PrazoDaPeca(int prazoS, double duracaoS) {
  const double extra = std::isfinite(duracaoS) && duracaoS > 0 ? 2 * duracaoS : 0;
  return static_cast<int>(std::min<double>(prazoS + std::ceil(extra), 7 * 86400));
}

Resultado<std::unique_ptr<Motor>> CriarMotor(const ConfigMotor& config) {
  if (config.tipo == "roteiro") return std::make_unique<MotorRoteiro>();
  if (config.tipo == "openai") return CriarMotorOpenAI(config);
  if (config.tipo == "deepgram") return CriarMotorDeepgram(config);
  if (config.tipo == "assemblyai") return CriarMotorAssemblyAI(config);
  return std::unexpected(Erro::Mensagem("Motor de transcrição desconhecido: " + config.tipo +
                                        " (use roteiro, openai, deepgram ou assemblyai)."));
}

}  // namespace verbeta::referencia
