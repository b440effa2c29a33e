// SHA-256 sobre o EVP do OpenSSL.
#include "nucleo/base/sha256.h"

#include <openssl/evp.h>

#include <vector>

#include "nucleo/base/arquivo.h"
#include "nucleo/base/id.h"

namespace verbeta {

// The EVP context is allocated once and freed by EVP_MD_CTX_free through the unique_ptr.
Sha256::Sha256() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) { EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr); }

void Sha256::Acrescentar(const void* dados, std::size_t tamanho) { EVP_DigestUpdate(ctx_.get(), dados, tamanho); }

// Finalizing writes n bytes (32 for SHA-256), giving 64 hex digits.
std::string Sha256::Hex() {
  unsigned char digesto[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx_.get(), digesto, &n);
  return verbeta::Hex(digesto, n);
}

Resultado<std::string> shaArquivo(const Ctx& ctx, const std::filesystem::path& caminho) {
  auto aberto = AbrirComum(caminho);
  if (!aberto) return Falha(aberto.error());
  Sha256 sha;
  // 1 << 20 = 1048576 bytes per read.
  std::vector<char> bloco(1 << 20);
  for (;;) {
    // Checked before every read, so an already canceled context fails before reading anything.
    if (auto ok = ctx->Verificar(); !ok) return Falha(ok.error());
    auto n = LerBloco(aberto->fd(), bloco.data(), bloco.size(), caminho);
    if (!n) return Falha(n.error());
    // A read of zero bytes is end of file. An empty file reaches this on the first pass.
    if (*n == 0) return sha.Hex();
    sha.Acrescentar(bloco.data(), *n);
  }
}

}  // namespace verbeta
