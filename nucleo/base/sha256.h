// SHA-256 de arquivos, lido em blocos (nunca inteiro na memória).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"

struct evp_md_ctx_st;

namespace verbeta {

// O SHA-256 do conteúdo inteiro do arquivo comum em 64 dígitos hexadecimais minúsculos; o cancelamento do
// contexto é visto a cada bloco de 1 MiB.
Resultado<std::string> shaArquivo(const Ctx& ctx, const std::filesystem::path& caminho);

// Acumula bytes e entrega o SHA-256 em hexadecimal; para quem já está lendo os bytes por outro motivo.
class Sha256 {
 public:
  Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void Acrescentar(const void* dados, std::size_t tamanho);
  std::string Hex();

 private:
  std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> ctx_;
};

}  // namespace verbeta
