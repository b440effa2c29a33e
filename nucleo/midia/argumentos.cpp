// Listas de argumentos das ferramentas de mídia.
#include "nucleo/midia/argumentos.h"

#include <algorithm>

#include "nucleo/base/texto.h"

namespace verbeta {

// The file path comes last, after every option, so ffprobe reads it as its only input.
std::vector<std::string> ArgumentosSondagem(const std::string& original) {
  return {"-v", "error", "-show_entries", "format=duration,format_name:stream=codec_type,duration", "-of", "json",
          original};
}

std::vector<std::string> ArgumentosCodificadores() { return {"-hide_banner", "-encoders"}; }

// The list always has 22 entries: index 6 is the input, 15 the codec name and 21 the output path,
// which the tests index directly.
std::vector<std::string> ArgumentosExtracao(const std::string& original, const std::string& saida) {
  std::vector<std::string> args = {"-nostdin", "-hide_banner", "-loglevel", "error",    "-y",  "-i",
                                   original,   "-map",         "0:a:0",     "-vn",      "-ac", "1",
                                   "-ar",      "16000",        "-c:a",      "libopus",  "-b:a", "32k",
                                   "-progress", "pipe:1",      "-nostats",  saida};
  // Only the last four characters are lowercased and compared, so ".M4A" also matches; a name
  // shorter than four characters gives an empty suffix and keeps Opus.
  const std::string fim = MinusculasAscii(saida.size() >= 4 ? saida.substr(saida.size() - 4) : "");
  // std::replace changes only elements exactly equal to "libopus", so a path that merely contains
  // that text is left alone.
  if (fim == ".m4a") std::replace(args.begin(), args.end(), std::string("libopus"), std::string("aac"));
  return args;
}

// Without -ar the sample rate stays the source rate, and it is read back from the WAV header on
// stdout.
std::vector<std::string> ArgumentosPicos(const std::string& original) {
  return {"-nostdin", "-hide_banner", "-loglevel", "error",     "-i",             original, "-map",
          "0:a:0",    "-vn",          "-sn",       "-dn",       "-ac",            "1",      "-c:a",
          "pcm_s16le", "-flush_packets", "0",     "-f",        "wav",            "pipe:1"};
}

}  // namespace verbeta
