// MotorAssemblyAI: transcreve pela API de envio e consulta de um serviço hospedado que separa falantes.
//
// Por peça: envia o áudio cru (POST <url>/v2/upload, lido do disco em blocos), cria a transcrição (POST
// /v2/transcript: audio_url, language_code "pt", speech_models, speaker_labels e speakers_expected pelo
// trabalho, o vocabulário como keyterms_prompt — word_boost está obsoleto), consulta até ficar pronta
// (GET /v2/transcript/<id>) e então a apaga no fornecedor (DELETE, que apaga também o áudio enviado), para
// que nada da audiência fique lá. Erro, prazo ou cancelamento (o trabalho apagado no serviço) também
// apagam a transcrição; se o fornecedor recusa apagar uma que ainda está em andamento, um fio do motor a
// consulta e a apaga assim que ela terminar (pronta ou com erro). A chave vai em "Authorization".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "servico-referencia/motor.h"

namespace verbeta::referencia {

inline constexpr const char* kUrlAssemblyAI = "https://api.assemblyai.com";
// Os modelos em ordem de preferência: o primeiro cobre o português; o segundo, o que ele não cobrir.
inline constexpr const char* kModelosAssemblyAI = "universal-3-pro,universal-2";

Resultado<std::unique_ptr<Motor>> CriarMotorAssemblyAI(const ConfigMotor& config);

// O corpo JSON da criação da transcrição. `modelos`: nomes separados por vírgula.
std::string PedidoTranscricaoAssemblyAI(const std::string& urlAudio, const std::string& modelos, const Opcoes& opcoes);

}  // namespace verbeta::referencia
