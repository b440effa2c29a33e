// Apoio aos testes do executor: um motor falso que registra cada pedido e responde o que o teste mandar,
// gravações com falas e pausas conhecidas, e o serviço de referência com o cliente do núcleo apontado para ele.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nucleo/api/cliente.h"
#include "nucleo/base/id.h"
#include "nucleo/base/processo.h"
#include "servico-referencia/plano_cortes.h"
#include "servico-referencia/motor.h"
#include "servico-referencia/servico.h"
#include "testes/midia/gravacoes.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::referencia::teste {

using namespace std::chrono_literals;

// Registra os pedidos (nome do arquivo, duração, bytes) e quantos estiveram no motor ao mesmo tempo; a
// resposta vem de `responder`, que por padrão dá uma fala de "Falante 1" cobrindo o arquivo inteiro.
class MotorFalso final : public Motor {
 public:
  using FnResposta = std::function<Resultado<ResultadoTranscricao>(const PedidoMotor&, const Ctx&)>;
  explicit MotorFalso(FnResposta responder = {}, bool separa = false)
      : responder_(std::move(responder)), separa_(separa) {}
  // Como um motor que separa falantes: as peças se sobrepõem e os rótulos casam entre elas.
  bool SeparaFalantes(const Opcoes&) const override { return separa_; }

  Resultado<ResultadoTranscricao> Transcrever(const PedidoMotor& pedido, const Ctx& ctx) override {
    {
      std::lock_guard trava(mu_);
      pedidos_.push_back(pedido);
      maximo_ = std::max(maximo_, ++noMotor_);
    }
    cv_.notify_all();
    auto r = responder_ ? responder_(pedido, ctx) : UmaFala(0, pedido.duracaoS);
    {
      std::lock_guard trava(mu_);
      --noMotor_;
    }
    return r;
  }

  static ResultadoTranscricao UmaFala(double inicio, double fim) {
    return ResultadoTranscricao{std::vector<Falante>{{"F1", "Falante 1", ""}},
                                std::vector<Segmento>{{"s1", "F1", inicio, fim, "fala", {}, false}}};
  }
  std::vector<std::string> Arquivos() const {
    std::lock_guard trava(mu_);
    std::vector<std::string> nomes;
    for (const auto& p : pedidos_) nomes.push_back(p.nomeArquivo);
    return nomes;
  }
  std::vector<PedidoMotor> Pedidos() const {
    std::lock_guard trava(mu_);
    return pedidos_;
  }
  int MaximoAoMesmoTempo() const {
    std::lock_guard trava(mu_);
    return maximo_;
  }
  // Espera um pedido com esse nome de arquivo chegar ao motor.
  bool EsperarPedido(const std::string& nome, std::chrono::seconds limite = 20s) {
    std::unique_lock trava(mu_);
    return cv_.wait_for(trava, limite, [&] {
      return std::any_of(pedidos_.begin(), pedidos_.end(), [&](const auto& p) { return p.nomeArquivo == nome; });
    });
  }

 private:
  FnResposta responder_;
  bool separa_ = false;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<PedidoMotor> pedidos_;  // guardado por mu_
  int noMotor_ = 0, maximo_ = 0;      // guardados por mu_
};

// Os trechos com som de uma peça, achados pelo silencedetect, com tempos relativos a ela, como um motor de
// verdade ouviria as falas. Os silêncios vêm pela saída padrão (ametadata), sem o limite do registro de erros.
inline Resultado<std::vector<std::pair<double, double>>> TrechosComSom(const PedidoMotor& p, const Ctx& ctx) {
  auto proc = Processo::Criar();
  if (!proc || !proc->Iniciar(ctx, "ffmpeg",
                              {"-nostdin", "-hide_banner", "-nostats", "-loglevel", "error", "-i", p.audio.string(),
                               "-af", "silencedetect=noise=-30dB:duration=0.3,ametadata=mode=print:file='pipe\\:1'",
                               "-f", "null", "-"}))
    return Falha("O motor de teste não iniciou o ffmpeg.");
  auto saida = proc->LerTudo(64 << 20);
  auto fim = proc->Esperar();
  if (!saida || !fim || !fim->Sucesso()) return Falha("O motor de teste não leu a peça.");
  // "lavfi.silence_start=4.03" na forma do registro: "silence_start: 4.03".
  for (auto i = saida->find("lavfi.silence_"); i != std::string::npos; i = saida->find("lavfi.silence_", i + 1))
    saida->replace(saida->find('=', i), 1, ": ");
  auto silencios = LerSilencios(*saida, p.duracaoS);
  std::vector<std::pair<double, double>> trechos;
  double t = 0;
  silencios.push_back(Silencio{p.duracaoS, p.duracaoS});
  for (const auto& s : silencios) {
    if (s.inicioS > t + 0.05) trechos.emplace_back(t, s.inicioS);
    t = std::max(t, s.fimS);
  }
  return trechos;
}

// Uma gravação em Ogg/Opus como a que o aplicativo prepara, com falas (ruído) e pausas (silêncio) que se
// repetem a cada ciclo: as falas de um ciclo em [início, fim) relativos a ele.
struct PadraoFalas {
  double cicloS = 17.5;
  std::vector<std::pair<double, double>> falas{{0, 4}, {5, 11}, {12.5, 15.5}};

  // O filtro de volume do ffmpeg que silencia tudo fora das falas.
  std::string Filtro() const {
    std::string soma;
    for (const auto& [i, f] : falas)
      soma += (soma.empty() ? "" : "+") + std::string("between(mod(t,") + std::to_string(cicloS) + ")," +
              std::to_string(i) + "," + std::to_string(f) + ")";
    return "volume='gt(" + soma + ",0)':eval=frame";
  }
  // As falas de uma gravação de `duracaoS`, na linha do tempo dela.
  std::vector<std::pair<double, double>> Falas(double duracaoS) const {
    std::vector<std::pair<double, double>> todas;
    for (double c = 0; c < duracaoS; c += cicloS)
      for (const auto& [i, f] : falas)
        if (c + i < duracaoS) todas.emplace_back(c + i, std::min(c + f, duracaoS));
    return todas;
  }
  // Os argumentos do ffmpeg que geram a gravação original (WAV) com esse padrão; quadros de 10 ms, para que
  // as bordas das falas caiam onde o padrão diz.
  std::vector<std::string> Argumentos(double duracaoS, const std::filesystem::path& saida) const {
    return {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
            "anoisesrc=color=pink:amplitude=0.3:sample_rate=8000:nb_samples=80:duration=" + std::to_string(duracaoS),
            "-af", Filtro(), "-ac", "1", "-c:a", "pcm_s16le", saida.string()};
  }
};

// O serviço com o motor falso e o cliente do núcleo apontado para ele, consultando a cada 20 ms.
struct ServicoComMotor {
  ServicoComMotor(const std::filesystem::path& pasta, std::shared_ptr<MotorFalso> m, ConfigMotor config = {}) {
    motor = std::move(m);
    auto s = ServicoReferencia::Iniciar(
        {.pasta = pasta, .fila = 0, .passos = 0, .motor = config, .motorProprio = motor});
    if (!s) throw std::runtime_error(s.error().texto());
    servico = std::move(*s);
    cliente = std::make_unique<Cliente>(servico->Endereco(), "");
    cliente->intervalo = 20ms;
  }
  // Envia o áudio num pedido só e acompanha o trabalho até o fim.
  Resultado<verbeta::Trabalho> Transcrever(const std::filesystem::path& audio, const Opcoes& opcoes,
                                           std::string* id = nullptr) {
    auto criado = cliente->Enviar(Contexto::Raiz(), {}, audio, opcoes, NovoID());
    if (!criado) return Falha(criado.error());
    if (id) *id = *criado;
    return cliente->Acompanhar(Contexto::Raiz(), {}, *criado);
  }

  std::shared_ptr<MotorFalso> motor;
  std::unique_ptr<ServicoReferencia> servico;
  std::unique_ptr<Cliente> cliente;
};

}  // namespace verbeta::referencia::teste
