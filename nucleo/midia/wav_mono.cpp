// LeitorWavMono: cabeçalho RIFF/WAVE lido em partes e amostras little-endian convertidas em blocos.
#include "nucleo/midia/wav_mono.h"

#include <bit>
#include <cstring>

namespace verbeta {

namespace {

constexpr std::size_t kMaxCabecalho = 64 * 1024;
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kExtensivel = 0xFFFE;

std::uint32_t Ler(std::string_view s, std::size_t pos, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

// As amostras são copiadas direto para int16: o formato é little-endian, como as máquinas onde o núcleo roda.
static_assert(std::endian::native == std::endian::little);

Resultado<void> LeitorWavMono::lerCabecalho() {
  const std::string_view c = cabecalho_;
  if (c.size() < 12) return {};
  if (c.substr(0, 4) != "RIFF" || c.substr(8, 4) != "WAVE") return Falha(Erro::Sistema("saída sem cabeçalho WAV"));
  std::size_t pos = 12;
  while (c.size() >= pos + 8) {
    const std::string_view id = c.substr(pos, 4);
    const std::uint64_t tamanho = Ler(c, pos + 4, 4);
    if (id == "data") {
      nosDados_ = true;
      if (!fmtLido_) return Falha(Erro::Sistema("WAV sem bloco fmt antes dos dados"));
      sobra_ = std::string(c.substr(pos + 8));
      cabecalho_.clear();
      return {};
    }
    if (c.size() < pos + 8 + tamanho) break;  // o bloco ainda não chegou inteiro
    if (id == "fmt ") {
      if (tamanho < 16) return Falha(Erro::Sistema("bloco fmt curto"));
      const auto formato = Ler(c, pos + 8, 2);
      const auto canais = Ler(c, pos + 10, 2);
      const auto bits = Ler(c, pos + 22, 2);
      if ((formato != kPcm && formato != kExtensivel) || canais != 1 || bits != 16)
        return Falha(Erro::Sistema("WAV que não é PCM de 16 bits mono"));
      taxa_ = Ler(c, pos + 12, 4);
      if (taxa_ == 0) return Falha(Erro::Sistema("WAV sem taxa de amostragem"));
      fmtLido_ = true;
    }
    pos += 8 + tamanho + (tamanho & 1);
  }
  if (c.size() > kMaxCabecalho) return Falha(Erro::Sistema("cabeçalho WAV grande demais"));
  return {};
}

Resultado<std::span<const std::int16_t>> LeitorWavMono::Receber(std::string_view pedaco) {
  if (!nosDados_) {
    cabecalho_.append(pedaco);
    if (auto ok = lerCabecalho(); !ok) return Falha(ok.error());
    if (!nosDados_) return std::span<const std::int16_t>();
    pedaco = {};  // o que veio depois do cabeçalho já está em sobra_
  }
  const std::size_t bytes = sobra_.size() + pedaco.size();
  amostras_.resize(bytes / 2);
  auto* destino = reinterpret_cast<char*>(amostras_.data());
  std::size_t copiados = 0;
  if (!sobra_.empty()) {
    // A sobra (um byte, ou o começo dos dados que veio junto com o cabeçalho) vai primeiro.
    const std::size_t daSobra = std::min(sobra_.size(), amostras_.size() * 2);
    std::memcpy(destino, sobra_.data(), daSobra);
    copiados = daSobra;
  }
  const std::size_t doPedaco = amostras_.size() * 2 - copiados;
  if (doPedaco > 0) std::memcpy(destino + copiados, pedaco.data(), doPedaco);
  std::string resto = copiados < sobra_.size() ? sobra_.substr(copiados) : std::string();
  resto.append(pedaco.substr(doPedaco));
  sobra_ = std::move(resto);
  return std::span<const std::int16_t>(amostras_);
}

}  // namespace verbeta
