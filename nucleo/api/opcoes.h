// Opcoes: as opções de transcrição enviadas com cada envio de áudio, e o estado persistido de um envio retomável.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/base/erro.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"

namespace verbeta {

struct Opcoes {
  bool SepararFalantes = false;
  std::optional<std::int64_t> NumeroFalantes{};  // omitido quando ausente
  std::vector<std::string> Vocabulario{};
  double DuracaoS = 0;
  bool operator==(const Opcoes&) const = default;
};

// O envio retomável como a sessão o guarda no trabalho e como o serviço responde à criação.
struct UploadPersistido {
  std::string ID{};
  std::int64_t Offset = 0;
  std::int64_t Bytes = 0;
  bool operator==(const UploadPersistido&) const = default;
};

void Escrever(json::EscritorJson& e, const Opcoes& o);
json::Destino DestinoDe(Opcoes& o);
void Escrever(json::EscritorJson& e, const UploadPersistido& u);
json::Destino DestinoDe(UploadPersistido& u);

// As opções em JSON compacto; falha quando a duração não tem forma JSON (NaN, infinito).
Resultado<std::string> CodificarOpcoes(const Opcoes& o);

}  // namespace verbeta
