// CorpoArquivo: o corpo de um pedido HTTP lido do disco em blocos, sem o arquivo inteiro na memória.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "nucleo/base/erro.h"
#include "nucleo/base/http.h"

namespace verbeta::referencia {

class CorpoArquivo {
 public:
  // Abre o arquivo; erro do sistema quando não abre.
  static Resultado<std::shared_ptr<CorpoArquivo>> Abrir(const std::filesystem::path& caminho);
  ~CorpoArquivo();
  CorpoArquivo(const CorpoArquivo&) = delete;
  CorpoArquivo& operator=(const CorpoArquivo&) = delete;

  std::int64_t Bytes() const { return bytes_; }
  // O leitor para PedidoHttp::leitorCorpo, do começo do arquivo; lê exatamente Bytes() bytes (um arquivo
  // que encolhe durante o envio é um erro, guardado em Falhou()).
  LeitorCorpo Leitor();
  bool Falhou() const { return falhou_; }

 private:
  CorpoArquivo(int fd, std::int64_t bytes, std::filesystem::path caminho)
      : fd_(fd), bytes_(bytes), caminho_(std::move(caminho)) {}
  int fd_;
  std::int64_t bytes_;
  std::filesystem::path caminho_;
  std::int64_t lidos_ = 0;
  bool falhou_ = false;
};

}  // namespace verbeta::referencia
