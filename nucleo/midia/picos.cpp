// AcumuladorPicos e LerPicos: os baldes de mínimo e máximo e o arquivo "VBP1".
#include "nucleo/midia/picos.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace verbeta {

namespace {

constexpr std::string_view kMarca = "VBP1";
constexpr const char* kArquivoInvalido = "Arquivo de picos inválido.";

void Escrever32(std::string& s, std::size_t pos, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[pos + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xff);
}

std::uint32_t Ler32(std::string_view s, std::size_t pos) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
  return v;
}

// De 16 bits para -127..127: o mesmo passo para os dois lados, e -32768 não passa de -127.
char Escala(int amostra) {
  long v = std::lround(amostra * 127.0 / 32767.0);
  return static_cast<char>(static_cast<std::int8_t>(std::clamp(v, -127L, 127L)));
}

// Mínimo e máximo de um trecho. Em blocos de tamanho fixo, que o compilador vetoriza mesmo em -O2: são centenas de
// milhões de amostras numa gravação longa.
void MinMax(const std::int16_t* a, std::size_t n, std::int16_t& menor, std::int16_t& maior) {
  constexpr std::size_t kBloco = 64;
  std::int16_t mn = menor, mx = maior;
  std::size_t i = 0;
  for (; i + kBloco <= n; i += kBloco) {
    for (std::size_t j = 0; j < kBloco; ++j) {
      mn = std::min(mn, a[i + j]);
      mx = std::max(mx, a[i + j]);
    }
  }
  for (; i < n; ++i) {
    mn = std::min(mn, a[i]);
    mx = std::max(mx, a[i]);
  }
  menor = mn;
  maior = mx;
}

}  // namespace

AcumuladorPicos::AcumuladorPicos(std::uint32_t amostrasPorSegundo, std::uint32_t porSegundo)
    : taxa_(std::max<std::uint32_t>(amostrasPorSegundo, 1)), porSegundo_(std::max<std::uint32_t>(porSegundo, 1)) {
  arquivo_.assign(kCabecalhoPicos, '\0');
  std::memcpy(arquivo_.data(), kMarca.data(), kMarca.size());
  Escrever32(arquivo_, 4, porSegundo_);
  fimBalde_ = (taxa_ + porSegundo_ - 1) / porSegundo_;
}

void AcumuladorPicos::Adicionar(std::span<const std::int16_t> amostras) {
  std::size_t i = 0;
  while (i < amostras.size()) {
    const auto cabem = static_cast<std::size_t>(std::min<std::uint64_t>(fimBalde_ - amostra_, amostras.size() - i));
    if (!aberto_) {
      minimo_ = 32767;
      maximo_ = -32768;
    }
    MinMax(amostras.data() + i, cabem, minimo_, maximo_);
    aberto_ = true;
    amostra_ += cabem;
    i += cabem;
    if (amostra_ == fimBalde_) fecharBalde();
  }
}

void AcumuladorPicos::fecharBalde() {
  arquivo_.push_back(Escala(minimo_));
  arquivo_.push_back(Escala(maximo_));
  aberto_ = false;
  // Com menos amostras por segundo que baldes, há baldes sem amostra nenhuma: ficam em silêncio.
  for (;;) {
    ++balde_;
    fimBalde_ = ((balde_ + 1) * taxa_ + porSegundo_ - 1) / porSegundo_;
    if (fimBalde_ > amostra_) break;
    arquivo_.append(2, '\0');
  }
}

std::string AcumuladorPicos::Concluir() {
  if (aberto_) fecharBalde();
  Escrever32(arquivo_, 8, static_cast<std::uint32_t>((arquivo_.size() - kCabecalhoPicos) / 2));
  return std::move(arquivo_);
}

Resultado<Picos> LerPicos(std::string_view arquivo) {
  if (arquivo.size() < kCabecalhoPicos || arquivo.substr(0, kMarca.size()) != kMarca) return Falha(kArquivoInvalido);
  Picos picos;
  picos.PorSegundo = Ler32(arquivo, 4);
  const std::uint64_t baldes = Ler32(arquivo, 8);
  if (picos.PorSegundo == 0 || arquivo.size() != kCabecalhoPicos + 2 * baldes) return Falha(kArquivoInvalido);
  picos.Minimos.resize(baldes);
  picos.Maximos.resize(baldes);
  for (std::size_t b = 0; b < baldes; ++b) {
    picos.Minimos[b] = static_cast<std::int8_t>(arquivo[kCabecalhoPicos + 2 * b]);
    picos.Maximos[b] = static_cast<std::int8_t>(arquivo[kCabecalhoPicos + 2 * b + 1]);
  }
  return picos;
}

}  // namespace verbeta
