// O reconhecimento do formato do áudio pelas assinaturas dos contêineres.
#include "servico-referencia/formato_audio.h"

namespace verbeta::referencia {

FormatoAudio FormatoDoAudio(std::string_view inicio) {
  auto em = [&](std::size_t posicao, std::string_view assinatura) {
    return inicio.size() >= posicao + assinatura.size() && inicio.substr(posicao, assinatura.size()) == assinatura;
  };
  if (em(0, "OggS")) return {".ogg", "audio/ogg"};
  if (em(4, "ftyp")) return {".m4a", "audio/mp4"};
  if (em(0, "RIFF") && em(8, "WAVE")) return {".wav", "audio/wav"};
  if (em(0, "fLaC")) return {".flac", "audio/flac"};
  if (em(0, "\x1A\x45\xDF\xA3")) return {".webm", "audio/webm"};
  // Sincronismo de quadro: 11 bits em 1; camada 00 é AAC (ADTS), as outras são MPEG áudio.
  const bool quadro = inicio.size() >= 2 && static_cast<unsigned char>(inicio[0]) == 0xFF &&
                      (static_cast<unsigned char>(inicio[1]) & 0xE0) == 0xE0;
  if (quadro && (static_cast<unsigned char>(inicio[1]) & 0x06) == 0) return {".aac", "audio/aac"};
  if (em(0, "ID3") || quadro) return {".mp3", "audio/mpeg"};
  return {"", "application/octet-stream"};
}

}  // namespace verbeta::referencia
