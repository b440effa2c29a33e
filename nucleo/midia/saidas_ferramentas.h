// Leitura do que ffprobe e ffmpeg escrevem: a sondagem em JSON, a lista de codificadores e o progresso.
// Só lógica pura, sem processos.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nucleo/base/erro.h"

namespace verbeta {

// O que interessa da sondagem do ffprobe.
struct Sondagem {
  bool TemAudio = false;
  double DuracaoS = 0;  // a duração do formato; 0 quando não é um número
  // Com áudio e duração maior que zero e finita.
  bool Valida() const;
};

// Decodifica a saída JSON do ffprobe; falha: "Informações da mídia inválidas."
Resultado<Sondagem> LerSondagem(std::string_view json);

// A extensão da saída conforme os codificadores listados: ".ogg" (libopus), ".m4a" (aac) ou a falha
// "O preparador instalado não possui um codificador de áudio compatível."
Resultado<std::string> ExtensaoDaSaida(std::string_view codificadores);

// A fração de uma linha "out_time_us=N" do progresso, entre 0 e 0.99; nullopt para outras linhas.
std::optional<double> ProgressoDaLinha(std::string_view linha, double duracaoS);

// O texto inteiro lido como número decimal; 0 quando não é um número.
double NumeroDecimal(std::string_view texto);

}  // namespace verbeta
