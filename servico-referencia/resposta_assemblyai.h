// As respostas da API de transcrição por envio e consulta de um serviço hospedado, sem rede nem disco.
//
// Formas documentadas: o envio (POST /v2/upload) responde {"upload_url": ...}; a criação e a consulta da
// transcrição (/v2/transcript) respondem o objeto dela, com "id" e "status" ("queued", "processing",
// "completed" ou "error", com "error" dizendo o motivo). Pronta, ela traz "words" ({"text","start","end",
// "confidence","speaker"}) e, com speaker_labels, "utterances" ({"text","start","end","speaker":"A",
// "words"}), tempos em milissegundos, e "audio_duration" em segundos. Os erros vêm como {"error": "..."}.
#pragma once

#include <string>
#include <string_view>

#include "servico-referencia/resposta_motor.h"

namespace verbeta::referencia {

// O endereço do áudio enviado; erro quando a resposta não o traz.
Resultado<std::string> LerEnvioAssemblyAI(std::string_view corpo);

struct EstadoTranscricaoAssemblyAI {
  std::string id, status, erro;
};
// O id, o estado e o erro de uma transcrição; erro quando falta o id ou o estado.
Resultado<EstadoTranscricaoAssemblyAI> LerEstadoAssemblyAI(std::string_view corpo);

// As falas de uma transcrição pronta.
Resultado<ResultadoTranscricao> LerRespostaAssemblyAI(std::string_view corpo, double duracaoS, bool separarFalantes);

}  // namespace verbeta::referencia
