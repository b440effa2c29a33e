// Armazem: envios e trabalhos do serviço de referência; os bytes e os registros ficam na pasta dada.
//
// Tudo o que muda fica sob uma trava; a escrita dos bytes de uma parte acontece fora dela, no arquivo do
// envio, enquanto o envio fica marcado como ocupado (uma parte por vez em cada envio). Cada envio (com o
// offset confirmado, gravado ao fim de cada parte) e cada trabalho têm um registro na pasta (guardados.h):
// um Armazem aberto de novo na mesma pasta recupera os envios aceitos e põe os trabalhos inacabados de
// volta na fila do executor.
// Um trabalho concluído vai para o executor (executor.h), que o leva ao motor. A consulta só lê: o estado
// visível é o mais atrasado entre o do motor e o da contagem de consultas (`fila` consultas em "na_fila",
// `passos` em "processando" com o progresso subindo, depois o estado final), que os testes usam para ditar
// o ritmo. Logo depois da criação, uma consulta que a contagem põe à frente do motor espera por ele até
// 2 s, para que um motor instantâneo (o roteiro) siga a contagem exatamente.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "nucleo/api/opcoes.h"
#include "servico-referencia/executor.h"
#include "servico-referencia/guardados.h"

namespace verbeta::referencia {

// Uma recusa do serviço: status HTTP, código e mensagem do corpo de erro.
struct Recusa {
  int status = 400;
  std::string codigo;
  std::string mensagem;
};

template <class T>
using Resposta = std::expected<T, Recusa>;

struct EnvioAberto {
  std::string id;
  std::int64_t offset = 0;
  std::int64_t bytes = 0;
  std::filesystem::path arquivo;
};

class Armazem {
 public:
  // Cria as pastas e recupera o que houver nelas; lança filesystem_error quando não consegue criá-las.
  Armazem(std::filesystem::path pasta, int fila, int passos, Executor& executor);

  Resposta<EnvioAberto> CriarEnvio(std::int64_t bytes, const Opcoes& opcoes);
  Resposta<EnvioAberto> Envio(const std::string& id);
  // Reserva o envio para uma parte que começa em `offset` com `tamanho` bytes.
  Resposta<EnvioAberto> ReservarParte(const std::string& id, std::int64_t offset, std::int64_t tamanho);
  // Confirma mais `n` bytes gravados da parte reservada.
  void AvancarParte(const std::string& id, std::int64_t n);
  // Fim da parte: libera o envio e guarda o offset confirmado.
  void LiberarParte(const std::string& id);
  // O trabalho do envio completo (o mesmo se concluído de novo).
  Resposta<std::string> Concluir(const std::string& id, bool falhar);

  // O trabalho já criado com essa chave de idempotência, se houver.
  std::optional<std::string> TrabalhoDaChave(const std::string& chave);
  // Cria o trabalho do arquivo recebido (movido para a pasta dos trabalhos); com uma chave já usada,
  // devolve o trabalho dela e apaga o arquivo.
  Resposta<std::string> CriarTrabalho(const std::filesystem::path& recebido, std::int64_t bytes, const Opcoes& opcoes,
                                      const std::string& chave, bool falhar);

  // O corpo JSON do estado do trabalho nesta consulta (e conta a consulta).
  Resposta<std::string> Consultar(const std::string& id);
  Resposta<void> Apagar(const std::string& id);

  // Um caminho novo para receber um arquivo.
  std::filesystem::path NovoRecebido();

 private:
  struct Envio_ {
    EnvioAberto aberto;
    Opcoes opcoes;
    bool ocupado = false;
    std::string trabalho;
  };
  struct Trabalho_ {
    TrabalhoGuardado guardado;
    std::filesystem::path arquivo;
    int consultas = 0;
    std::chrono::steady_clock::time_point criado;
  };

  // Move o arquivo para a pasta dos trabalhos e guarda o registro; o executor o recebe de quem chamou,
  // já sem a trava.
  Resposta<TrabalhoMotor> novoTrabalhoLocked(const std::filesystem::path& origem, std::int64_t bytes,
                                             const Opcoes& opcoes, const std::string& chave, bool falhar);
  void recuperar();
  std::filesystem::path registroEnvio(const std::string& id) const;
  std::filesystem::path registroTrabalho(const std::string& id) const;

  const std::filesystem::path pasta_;
  const int fila_;
  const int passos_;
  Executor& executor_;
  std::mutex mu_;
  std::int64_t proximaOrdem_ = 1;                 // guardado por mu_
  std::map<std::string, Envio_> envios_;         // guardado por mu_
  std::map<std::string, Trabalho_> trabalhos_;   // guardado por mu_
  std::map<std::string, std::string> chaves_;    // guardado por mu_: chave de idempotência → trabalho
};

}  // namespace verbeta::referencia
