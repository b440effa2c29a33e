// SHA-256 sobre o EVP do OpenSSL.
#include "nucleo/base/sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace verbeta {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new(), EVP_MD_CTX_free) { EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr); }

void Sha256::Acrescentar(const void* dados, std::size_t tamanho) { EVP_DigestUpdate(ctx_.get(), dados, tamanho); }

std::string Sha256::Hex() {
  unsigned char digesto[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_DigestFinal_ex(ctx_.get(), digesto, &n);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string texto;
  for (unsigned int i = 0; i < n; ++i) {
    texto.push_back(kHex[digesto[i] >> 4]);
    texto.push_back(kHex[digesto[i] & 0xf]);
  }
  return texto;
}

Resultado<std::string> shaArquivo(const std::filesystem::path& caminho) {
  int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Falha(ErroSistema(errno, "open", caminho.string()));
  Sha256 sha;
  std::vector<char> bloco(1 << 20);
  for (;;) {
    ssize_t n = ::read(fd, bloco.data(), bloco.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int erro = errno;
      ::close(fd);
      return Falha(ErroSistema(erro, "read", caminho.string()));
    }
    if (n == 0) break;
    sha.Acrescentar(bloco.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return sha.Hex();
}

}  // namespace verbeta
