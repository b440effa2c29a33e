// A leitura pelas regras comuns e, quando falha, uma segunda passada só de sintaxe para ver se o texto acabou cedo.
#include "nucleo/api/resposta_json.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace verbeta {

namespace {

// Só conta a profundidade: além do limite o corpo é inválido, não cortado.
struct SoSintaxe : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, SoSintaxe> {
  bool StartObject() { return ++profundidade <= json::kProfundidadeMaxima; }
  bool StartArray() { return ++profundidade <= json::kProfundidadeMaxima; }
  bool EndObject(rapidjson::SizeType) { return --profundidade, true; }
  bool EndArray(rapidjson::SizeType) { return --profundidade, true; }
  std::size_t profundidade = 0;
};

bool AcabaCedo(std::string_view corpo) {
  rapidjson::MemoryStream fluxo(corpo.data(), corpo.size());
  SoSintaxe sintaxe;
  rapidjson::Reader leitor;
  auto r = leitor.Parse<rapidjson::kParseStopWhenDoneFlag | rapidjson::kParseIterativeFlag>(fluxo, sintaxe);
  if (sintaxe.profundidade > json::kProfundidadeMaxima) return false;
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
