// Trabalho: o estado de um trabalho remoto de transcrição como o serviço o informa.
#pragma once

#include <optional>
#include <string>

#include "nucleo/api/erro_api.h"
#include "nucleo/documento/documento.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"

namespace verbeta {

struct Trabalho {
  std::string ID{};
  std::string Estado{};  // "na_fila", "processando", "pronto" ou "erro"
  double Progresso = 0;  // de 0 a 1
  std::optional<ErroAPI> Erro{};                       // esperado no estado "erro"
  std::optional<ResultadoTranscricao> Resultado{};     // esperado no estado "pronto"
};

// Um membro presente (mesmo {}) deixa o opcional presente; null ou ausente o deixa vazio.
json::Destino DestinoDe(Trabalho& t);
void Escrever(json::EscritorJson& e, const Trabalho& t);

}  // namespace verbeta
