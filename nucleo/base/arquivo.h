// Arquivos comuns: abrir sem bloquear, recusar o que não é arquivo comum, ler inteiro com limite, escrever tudo.
//
// Um FIFO ou dispositivo no lugar de um arquivo esperado nunca trava quem lê: a abertura não bloqueia
// (O_NONBLOCK) e o tipo é conferido no descritor já aberto, antes de qualquer leitura.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "nucleo/base/erro.h"

namespace verbeta {

// Descritor de arquivo aberto, fechado no destrutor.
class Descritor {
 public:
  Descritor() = default;
  explicit Descritor(int fd) : fd_(fd) {}
  Descritor(Descritor&& outro) noexcept : fd_(std::exchange(outro.fd_, -1)) {}
  Descritor& operator=(Descritor&& outro) noexcept;
  Descritor(const Descritor&) = delete;
  Descritor& operator=(const Descritor&) = delete;
  ~Descritor();

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// Abre um arquivo comum para leitura. Arquivo ausente dá nullopt; FIFO, dispositivo, pasta ou socket dão
// o erro "open <caminho>: não é um arquivo comum." sem esperar por ninguém.
Resultado<std::optional<Descritor>> AbrirComumSeExistir(const std::filesystem::path& caminho);
// O mesmo, com o arquivo ausente como erro do sistema.
Resultado<Descritor> AbrirComum(const std::filesystem::path& caminho);

// Lê do descritor até `tamanho` bytes, repetindo em EINTR; o erro leva o errno da própria leitura.
Resultado<std::size_t> LerBloco(int fd, char* destino, std::size_t tamanho, const std::filesystem::path& caminho);

// Escreve todos os bytes no descritor, repetindo em EINTR e em escritas parciais.
Resultado<void> EscreverTudo(int fd, std::string_view bytes, const std::filesystem::path& caminho);

// Lê um arquivo comum inteiro; ausente dá nullopt; maior que `limite` é erro.
Resultado<std::optional<std::string>> LerArquivoPequeno(
    const std::filesystem::path& caminho, std::size_t limite = std::numeric_limits<std::size_t>::max());

}  // namespace verbeta
