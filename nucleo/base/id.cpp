// NovoID e AleatorioSeguro sobre getrandom(2).
#include "nucleo/base/id.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace verbeta {

namespace {

void preencher(unsigned char* destino, std::size_t tamanho) {
  std::size_t lidos = 0;
  while (lidos < tamanho) {
    // getrandom may return fewer bytes than asked, so the loop keeps filling from `destino +
    // lidos` until all `tamanho` bytes are written; EINTR only retries, and any other failure
    // aborts the program instead of returning.
    ssize_t n = getrandom(destino + lidos, tamanho - lidos, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      std::abort();  // sem fonte aleatória não há identificadores seguros
    }
    lidos += static_cast<std::size_t>(n);
  }
}

}  // namespace

// 16 random bytes become 32 lowercase hex digits, two per byte.
std::string NovoID() {
  unsigned char bytes[16];
  preencher(bytes, sizeof bytes);
  return Hex(bytes, sizeof bytes);
}

std::uint64_t AleatorioSeguro() {
  std::uint64_t valor = 0;
  preencher(reinterpret_cast<unsigned char*>(&valor), sizeof valor);
  return valor;
}

// Each byte writes its high nibble first, then its low nibble: 0xa5 gives "a5". With `tamanho` 0
// the result is empty.
std::string Hex(const unsigned char* bytes, std::size_t tamanho) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string texto(2 * tamanho, '0');
  for (std::size_t i = 0; i < tamanho; ++i) {
    texto[2 * i] = kHex[bytes[i] >> 4];
    texto[2 * i + 1] = kHex[bytes[i] & 0xf];
  }
  return texto;
}

Resultado<std::filesystem::path> CriarComNomeAleatorio(const std::filesystem::path& pasta, std::string_view prefixo,
                                                       std::string_view sufixo, std::string_view operacao,
                                                       const std::function<int(const std::filesystem::path&)>& criar) {
  for (int tentativa = 0;; ++tentativa) {
    // The modulo keeps at most ten decimal digits, with no zero padding. A value of 12345 with
    // prefix "p" and suffix ".tmp" gives "p12345.tmp".
    auto caminho = pasta / (std::string(prefixo) + std::to_string(AleatorioSeguro() % 10'000'000'000ULL) +
                            std::string(sufixo));
    const int numero = criar(caminho);
    if (numero == 0) return caminho;
    // Only EEXIST retries with a fresh name. An EEXIST that comes when `tentativa` is already 100
    // ends the loop, so `criar` runs at most 101 times. Any other errno fails at once.
    if (numero != EEXIST || tentativa >= 100) return Falha(ErroSistema(numero, operacao, caminho.string()));
  }
}

}  // namespace verbeta
