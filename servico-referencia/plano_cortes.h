// Plano de cortes: onde dividir um áudio longo em peças menores que o limite do motor. Lógica pura.
//
// As fronteiras nominais dividem a duração em peças iguais; cada corte fica no momento mais quieto da
// janela que antecede a sua fronteira (o meio do maior silêncio dentro dela), para não partir uma
// palavra. Como o corte só recua, uma peça vai do recuo máximo de uma fronteira até a seguinte: a
// fronteira fica a até (maior peça − janela) da anterior, e nenhuma peça passa da maior peça. A janela tem
// 30 s, ou menos quando as peças são curtas. Com sobreposição, cada peça depois da primeira começa esse
// tanto antes do corte que a abre, e por isso a parte própria dela é menor.
//
//   auto janelas = JanelasDeCorte(duracao, bytes, limite);         // onde procurar silêncios
//   ... silencedetect em cada janela ...
//   auto cortes = PlanejarCortes(*janelas, silencios);              // os instantes de corte
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "nucleo/base/erro.h"

namespace verbeta::referencia {

inline constexpr double kJanelaCorteS = 30.0;
// Fração do limite que a média de bytes por segundo pode ocupar: a taxa varia ao longo do áudio.
inline constexpr double kMargemLimite = 0.9;

struct Silencio {
  double inicioS = 0;
  double fimS = 0;
  bool operator==(const Silencio&) const = default;
};

struct JanelaCorte {
  double inicioS = 0;
  double fronteiraS = 0;  // a fronteira nominal, fim da janela
  bool operator==(const JanelaCorte&) const = default;
};

// Se o áudio passa do limite de bytes ou do de duração (0: sem limite de duração).
bool PrecisaCortar(double duracaoS, std::int64_t bytes, std::int64_t limiteBytes, double limiteS);

// As janelas onde procurar os cortes (nenhuma quando o áudio cabe nos limites). `margem` multiplica o
// limite de bytes (menor numa nova tentativa, quando alguma peça passou dele). Erro quando os números não
// servem, ou os limites dão peças de menos de 1 s ou curtas demais para a sobreposição.
Resultado<std::vector<JanelaCorte>> JanelasDeCorte(double duracaoS, std::int64_t bytes, std::int64_t limiteBytes,
                                                   double margem = kMargemLimite, double limiteS = 0,
                                                   double sobreposicaoS = 0);

// Um corte por janela: o meio do trecho do maior silêncio que cai nela (empate: o mais tardio); sem
// silêncio, a própria fronteira. Os silêncios estão na linha do tempo do áudio, em qualquer ordem.
std::vector<double> PlanejarCortes(const std::vector<JanelaCorte>& janelas, const std::vector<Silencio>& silencios);

// Os silêncios do registro do silencedetect do ffmpeg ("silence_start: X", "silence_end: Y | ..."). Com
// várias instâncias do filtro no mesmo registro, cada linha traz a sua ("[silencedetect @ 0x...]") e o fim
// casa com o começo da mesma instância. Um silêncio sem fim termina em `fimS`, ou fica de fora quando
// começa depois dele.
std::vector<Silencio> LerSilencios(std::string_view registro, double fimS);

}  // namespace verbeta::referencia
