// Leitor: a fonte de bytes que se lê em blocos, e o leitor de um arquivo aberto.
#pragma once

#include <cstddef>
#include <string>

#include "nucleo/base/erro.h"

namespace verbeta {

class Leitor {
 public:
  virtual ~Leitor() = default;
  // Lê até `tamanho` bytes em `destino`; 0 só no fim. Erro: a falha da leitura, com o texto do sistema.
  virtual Resultado<std::size_t> Ler(char* destino, std::size_t tamanho) = 0;
};

// Lê um descritor de arquivo, que passa a ser seu e é fechado na destruição.
class LeitorArquivo : public Leitor {
 public:
  LeitorArquivo(int fd, std::string nome) : fd_(fd), nome_(std::move(nome)) {}
  ~LeitorArquivo() override;
  LeitorArquivo(const LeitorArquivo&) = delete;
  LeitorArquivo& operator=(const LeitorArquivo&) = delete;

  Resultado<std::size_t> Ler(char* destino, std::size_t tamanho) override;
  int Descritor() const { return fd_; }

 private:
  int fd_;
  std::string nome_;  // para a mensagem de erro
};

}  // namespace verbeta
