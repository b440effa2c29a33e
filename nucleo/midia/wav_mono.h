// Leitor de WAV PCM de 16 bits e um canal que chega aos poucos por um cano: o cabeçalho, depois as amostras.
//
// Só o necessário para a saída do ffmpeg num cano: os tamanhos do RIFF e do bloco de dados são ignorados (num
// cano o ffmpeg não pode voltar para escrevê-los) e os dados vão até o fim da saída. Blocos desconhecidos antes
// dos dados (LIST, fact) são pulados. Um objeto por fluxo, usado por um só fio.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/base/erro.h"

namespace verbeta {

class LeitorWavMono {
 public:
  // Consome o próximo pedaço e devolve as amostras inteiras que ele completou (a vista vale até a próxima
  // chamada). Falha quando o cabeçalho não é de PCM de 16 bits mono ou passa de 64 KiB sem chegar aos dados.
  Resultado<std::span<const std::int16_t>> Receber(std::string_view pedaco);

  // Amostras por segundo; 0 enquanto o cabeçalho não terminou.
  std::uint32_t Taxa() const { return taxa_; }

 private:
  Resultado<void> lerCabecalho();

  std::string cabecalho_;  // bytes recebidos antes dos dados
  bool fmtLido_ = false;
  bool nosDados_ = false;
  std::uint32_t taxa_ = 0;
  std::string sobra_;  // um byte de uma amostra partida entre dois pedaços
  std::vector<std::int16_t> amostras_;
};

}  // namespace verbeta
