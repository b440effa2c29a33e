// Executor: os fios do motor, que levam os trabalhos ao motor de transcrição, em ordem, peça por peça.
//
// Um trabalho enfileirado espera ("na_fila") até um fio livre prepará-lo ("processando"): um áudio que
// cabe no limite do motor é uma peça só; um maior é cortado em peças (cortador.h) e o plano é guardado.
// Quando o motor separa falantes, as peças se sobrepõem (`sobreposicaoS`) para que as vozes casem entre
// elas. Cada peça vai ao motor com um prazo que cresce com a duração dela; a resposta é guardada assim que chega, e quando a última chega as
// respostas são juntadas (juntar_pecas.h) no resultado do trabalho ("pronto"). Um erro do motor termina o
// trabalho em "erro" com a mensagem dele. No máximo `paralelo` peças (de um ou mais trabalhos) estão no
// motor ao mesmo tempo; os trabalhos são tomados na ordem em que foram enfileirados.
// Tudo o que importa depois de um reinício está na pasta (guardados.h): enfileirado de novo, um trabalho
// interrompido continua da primeira peça ainda sem resposta. Parar não muda nada no disco.
// Thread-safe: todos os métodos públicos podem ser chamados de qualquer fio.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nucleo/api/erro_api.h"
#include "nucleo/api/opcoes.h"
#include "nucleo/base/contexto.h"
#include "nucleo/midia/ferramentas.h"
#include "servico-referencia/cortador.h"
#include "servico-referencia/motor.h"

namespace verbeta::referencia {

// O que o executor precisa saber de um trabalho.
struct TrabalhoMotor {
  std::string id;
  std::filesystem::path audio;
  std::int64_t bytes = 0;
  Opcoes opcoes;
  bool falhar = false;  // termina em "erro" sem ir ao motor (a falha "erro" dos testes)
};

// A fase de um trabalho no motor, na ordem em que avançam.
enum class Fase { NaFila = 0, Processando = 1, Pronto = 2, Erro = 3 };
inline bool Final(Fase f) { return f == Fase::Pronto || f == Fase::Erro; }

struct EstadoMotor {
  Fase fase = Fase::NaFila;
  double progresso = 0;          // peças com resposta ÷ peças
  std::optional<ErroAPI> erro;   // na fase Erro
};

class Executor {
 public:
  using Relogio = std::chrono::steady_clock;

  Executor(std::filesystem::path pasta, std::shared_ptr<Motor> motor, ConfigMotor config);
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  // Põe o trabalho na fila, ou o retoma pelo que está na pasta (resultado, plano, respostas).
  void Enfileirar(TrabalhoMotor trabalho);
  std::optional<EstadoMotor> Estado(const std::string& id) const;
  // Espera até `basta` aceitar o estado do trabalho, ou até `ate`; devolve o estado de então, ou nullopt
  // quando o trabalho não existe.
  std::optional<EstadoMotor> Esperar(const std::string& id, const std::function<bool(const EstadoMotor&)>& basta,
                                     Relogio::time_point ate) const;
  // O arquivo com o estado "pronto" do trabalho, como a consulta o devolve.
  std::filesystem::path ArquivoResultado(const std::string& id) const;
  // Cancela o que estiver no motor e apaga peças, respostas e resultado do trabalho.
  void Remover(const std::string& id);
  // Interrompe as peças no motor (sem marcá-las com erro) e espera os fios terminarem.
  void Parar();

 private:
  enum class EstadoPeca { Pendente, NoMotor, Respondida };
  struct Trabalho_ {
    TrabalhoMotor t;
    EstadoMotor estado;
    Ctx ctx;                          // cancelado quando o trabalho é removido ou termina em erro
    bool preparando = false;
    bool planejado = false;
    bool cortado = false;             // peças na pasta do trabalho; senão, a peça única é o próprio áudio
    std::string nomeArquivo, tipo;    // nome e tipo enviados ao motor (peça única)
    std::vector<PecaAudio> pecas;
    std::vector<EstadoPeca> estados;
    int respondidas = 0;
  };
  struct Tarefa {
    std::string id;
    int peca = -1;  // -1: preparar o trabalho
    Ctx ctx;
  };

  void laco();
  std::optional<Tarefa> proximaLocked();
  void preparar(const Tarefa& tarefa);
  void transcrever(const Tarefa& tarefa);
  void finalizar(const std::string& id);
  // Termina o trabalho em erro: guarda o erro e cancela as outras peças dele. Chamado sem a trava.
  void terminarComErro(const std::string& id, const ErroAPI& erro);
  Resultado<Ferramentas> ferramentas(const Ctx& ctx);
  // Os limites de uma peça: os do motor, apertados pelas opções.
  LimitesMotor limitesPecas() const;
  std::filesystem::path pastaPecas(const std::string& id) const { return pasta_ / "pecas" / id; }
  std::filesystem::path arquivoErro(const std::string& id) const;
  void apagarArquivos(const std::string& id) const;

  const std::filesystem::path pasta_;
  const std::shared_ptr<Motor> motor_;
  const ConfigMotor config_;
  const Ctx raiz_ = Contexto::Raiz();

  mutable std::mutex mu_;
  mutable std::condition_variable mudou_;            // um trabalho mudou de fase, ou há tarefa nova
  std::map<std::string, Trabalho_> trabalhos_;       // guardado por mu_
  std::vector<std::string> fila_;                    // guardado por mu_: ids em ordem, até a fase final
  bool parando_ = false;                             // guardado por mu_

  std::mutex muFerramentas_;
  std::optional<Ferramentas> ferramentas_;           // guardado por muFerramentas_: achadas no primeiro uso

  std::vector<std::jthread> fios_;
};

}  // namespace verbeta::referencia
