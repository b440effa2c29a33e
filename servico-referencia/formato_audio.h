// FormatoAudio: o formato do áudio recebido, pelos primeiros bytes do arquivo. Lógica pura.
//
// O envio retomável não traz nome nem tipo do arquivo; o motor precisa dos dois (e o corte, da extensão
// das peças). O aplicativo manda Ogg (Opus) ou MPEG-4 (AAC); os outros formatos comuns de áudio também
// são reconhecidos para quem usar o serviço com outro cliente.
#pragma once

#include <string>
#include <string_view>

namespace verbeta::referencia {

struct FormatoAudio {
  std::string extensao;  // com o ponto: ".ogg"; vazia quando desconhecido
  std::string tipo;      // tipo do conteúdo: "audio/ogg"; "application/octet-stream" quando desconhecido
  bool operator==(const FormatoAudio&) const = default;
};

// Pelo começo do arquivo (bastam 16 bytes).
FormatoAudio FormatoDoAudio(std::string_view inicio);

}  // namespace verbeta::referencia
