// Os nomes dos programas e das bibliotecas das ferramentas em cada sistema, e quais entradas do pacote
// são instaladas. Lógica pura.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbeta {

struct NomesFerramentas {
  std::string_view ffmpeg;
  std::string_view ffprobe;
  std::string_view biblioteca;  // extensão das bibliotecas, em minúsculas
  bool versaoAposExtensao;      // "libavcodec.so.59": no Linux o carregador procura o nome com a versão
};

inline constexpr NomesFerramentas kNomesWindows{"ffmpeg.exe", "ffprobe.exe", ".dll", false};
inline constexpr NomesFerramentas kNomesLinux{"ffmpeg", "ffprobe", ".so", true};
#ifdef _WIN32
inline constexpr NomesFerramentas kNomesPlataforma = kNomesWindows;
#else
inline constexpr NomesFerramentas kNomesPlataforma = kNomesLinux;
#endif

inline constexpr std::string_view kPastaFerramentas = "ffmpeg-9.0.2";
inline constexpr std::string_view kRegistroFerramentas = "sha256.json";
inline constexpr std::string_view kLicenca = "LICENSE.txt";

// O nome (sem pasta) com que a entrada do pacote é instalada, ou nullopt quando ela não é levada: a
// licença (sem ".." no nome), e, sob uma pasta "/bin/", os dois programas e as bibliotecas.
std::optional<std::string> ArquivoDaEntrada(std::string_view nomeCompleto, const NomesFerramentas& nomes);

// True para os dois programas (que precisam poder ser executados).
bool EhPrograma(std::string_view arquivo, const NomesFerramentas& nomes);

}  // namespace verbeta
