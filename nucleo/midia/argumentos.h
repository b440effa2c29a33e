// As listas de argumentos de ffprobe e ffmpeg, fixas: o que muda é só o arquivo.
#pragma once

#include <string>
#include <vector>

namespace verbeta {

// ffprobe: formato (duração e nome) e, de cada fluxo, tipo e duração, em JSON.
std::vector<std::string> ArgumentosSondagem(const std::string& original);

// ffmpeg: a lista dos codificadores.
std::vector<std::string> ArgumentosCodificadores();

// ffmpeg: primeiro fluxo de áudio, mono, 16 kHz, 32 kbit/s, progresso na saída padrão (22 argumentos).
// Opus; AAC quando a saída termina em ".m4a" (sem distinguir maiúsculas).
std::vector<std::string> ArgumentosExtracao(const std::string& original, const std::string& saida);

// ffmpeg: o primeiro fluxo de áudio decodificado em mono, 16 bits, na taxa original (sem reamostrar: os picos
// ficam os do som e a decodificação não paga um filtro), como WAV na saída padrão, cujo cabeçalho diz a taxa.
// Sem -flush_packets 0, numa saída que não volta atrás o ffmpeg escreve cada quadro numa chamada própria: dezenas
// de milhares por hora, que custavam um quarto a mais de CPU.
std::vector<std::string> ArgumentosPicos(const std::string& original);

}  // namespace verbeta
