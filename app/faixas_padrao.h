// As regras comuns de Range do HTTP (RFC 9110) que um HEAD com Range segue: várias faixas, sem o corte de 1 MiB.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/intervalo_audio.h"

namespace verbeta {

struct FaixasPedidas {
  enum class Tipo {
    Inteiro,         // Range ignorado: o arquivo inteiro (200)
    Faixas,          // 206: uma faixa, ou várias em multipart/byteranges
    Insatisfazivel,  // 416
  };
  Tipo tipo = Tipo::Inteiro;
  std::vector<Intervalo> faixas;
};

// As faixas do cabeçalho `h` num arquivo de `n` bytes. Faixas que começam depois do fim são descartadas (todas
// descartadas: insatisfazível); forma inválida é insatisfazível; várias faixas que somam mais que o arquivo
// são ignoradas, como fazem os servidores de arquivos comuns.
FaixasPedidas faixasPadrao(std::string_view h, std::int64_t n);

// O tamanho do corpo multipart/byteranges dessas faixas: cada parte com Content-Range e Content-Type.
std::int64_t tamanhoMultipart(const std::vector<Intervalo>& faixas, std::int64_t n, std::string_view tipo,
                              std::string_view fronteira);

}  // namespace verbeta
