// A leitura pelas regras comuns e, quando falha, uma segunda passada só de sintaxe para ver se o texto acabou cedo.
#include "nucleo/api/resposta_json.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace verbeta {

namespace {

bool AcabaCedo(std::string_view corpo) {
  rapidjson::MemoryStream fluxo(corpo.data(), corpo.size());
  rapidjson::BaseReaderHandler<> nada;
  rapidjson::Reader leitor;
  auto r = leitor.Parse<rapidjson::kParseStopWhenDoneFlag>(fluxo, nada);
  if (!r.IsError()) return false;
  return r.Code() == rapidjson::kParseErrorDocumentEmpty || r.Offset() >= corpo.size();
}

}  // namespace

LeituraResposta LerResposta(std::string_view corpo, json::Destino destino) {
  if (json::LerJson(corpo, std::move(destino))) return LeituraResposta::Ok;
  // O valor inteiro decide, como faria quem lê antes de decodificar: cortado vence tipo errado.
  return AcabaCedo(corpo) ? LeituraResposta::Interrompida : LeituraResposta::Invalida;
}

}  // namespace verbeta
