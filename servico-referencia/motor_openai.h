// MotorOpenAI: transcreve por um servidor da API de transcrição compatível com a da OpenAI.
//
// Um POST <url>/audio/transcriptions por peça, com o áudio lido do disco em blocos direto para o corpo
// multipart (o arquivo nunca fica inteiro na memória). 429, 5xx e conexões que caem ou cortam a resposta
// são repetidos até 5 tentativas, esperando 1, 2, 4 e 8 vezes `esperaBase` (ou o Retry-After do motor,
// até 60 vezes ela); 401/403 e 400/413/415 terminam na hora com uma frase para o usuário. A peça inteira,
// esperas incluídas, cabe em `prazoS` e no prazo do contexto. A chave só vai no cabeçalho Authorization:
// nenhuma mensagem a contém. Sem estado mutável: vários fios podem transcrever ao mesmo tempo.
#pragma once

#include <chrono>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "servico-referencia/motor.h"

namespace verbeta::referencia {

// O motor da configuração "openai"; erro quando falta a URL ou ela ou a chave não servem.
Resultado<std::unique_ptr<Motor>> CriarMotorOpenAI(const ConfigMotor& config);

// O campo "prompt": o vocabulário unido por ", ", cortado nos primeiros 800 caracteres sem partir palavra.
std::string PromptDoVocabulario(const std::vector<std::string>& vocabulario);

// Os segundos de um Retry-After (número de segundos ou data HTTP, relativa a `agora`); nada quando não lê.
std::optional<std::chrono::seconds> LerRetryAfter(std::string_view valor, std::time_t agora);

}  // namespace verbeta::referencia
