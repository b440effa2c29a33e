// Armazem: envios e trabalhos do serviço de referência; os bytes ficam em arquivos na pasta dada.
//
// Tudo o que muda fica sob uma trava; a escrita dos bytes de uma parte acontece fora dela, no arquivo do
// envio, enquanto o envio fica marcado como ocupado (uma parte por vez em cada envio).
// Os trabalhos avançam a cada consulta: `fila` consultas em "na_fila", `passos` em "processando" com o
// progresso subindo, depois "pronto" com a transcrição (ou "erro", se marcado para falhar).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "nucleo/api/opcoes.h"
#include "nucleo/api/trabalho.h"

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
  Armazem(std::filesystem::path pasta, int fila, int passos);

  Resposta<EnvioAberto> CriarEnvio(std::int64_t bytes, const Opcoes& opcoes);
  Resposta<EnvioAberto> Envio(const std::string& id);
  // Reserva o envio para uma parte que começa em `offset` com `tamanho` bytes.
  Resposta<EnvioAberto> ReservarParte(const std::string& id, std::int64_t offset, std::int64_t tamanho);
  // Confirma mais `n` bytes gravados da parte reservada.
  void AvancarParte(const std::string& id, std::int64_t n);
  void LiberarParte(const std::string& id);
  // O trabalho do envio completo (o mesmo se concluído de novo).
  Resposta<std::string> Concluir(const std::string& id, bool falhar);

  // O trabalho já criado com essa chave de idempotência, se houver.
  std::optional<std::string> TrabalhoDaChave(const std::string& chave);
  // Cria o trabalho do arquivo recebido (movido para a pasta dos trabalhos); com uma chave já usada,
  // devolve o trabalho dela e apaga o arquivo.
  Resposta<std::string> CriarTrabalho(const std::filesystem::path& recebido, std::int64_t bytes, const Opcoes& opcoes,
                                      const std::string& chave, bool falhar);

  // O estado do trabalho nesta consulta (e avança o trabalho).
  Resposta<Trabalho> Consultar(const std::string& id);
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
    std::filesystem::path arquivo;
    std::int64_t bytes = 0;
    Opcoes opcoes;
    int consultas = 0;
    bool falhar = false;
  };

  std::string novoTrabalhoLocked(const std::filesystem::path& origem, std::int64_t bytes, const Opcoes& opcoes,
                                 bool falhar);

  const std::filesystem::path pasta_;
  const int fila_;
  const int passos_;
  std::mutex mu_;
  std::map<std::string, Envio_> envios_;         // guardado por mu_
  std::map<std::string, Trabalho_> trabalhos_;   // guardado por mu_
  std::map<std::string, std::string> chaves_;    // guardado por mu_: chave de idempotência → trabalho
};

}  // namespace verbeta::referencia
