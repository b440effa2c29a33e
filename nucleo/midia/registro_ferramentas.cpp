// Leitura e escrita do registro da instalação das ferramentas.
#include "nucleo/midia/registro_ferramentas.h"

#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"

namespace verbeta {

// Members come out in std::map order, that is, sorted by the bytes of the names, so equal
// registries always give the same text.
std::string EscreverRegistro(const RegistroFerramentas& registro) {
  json::EscritorJson escritor;
  escritor.MapaTexto(registro);
  // Só textos: não há número que possa falhar.
  return escritor.Terminar().value_or("{}");
}

// The checks run only after the whole text has parsed. ffmpeg must map to a non-empty text, while
// ffprobe only has to be present. Every name must be a bare file name, and any failed check
// discards the whole registry.
std::optional<RegistroFerramentas> LerRegistro(std::string_view texto, const NomesFerramentas& nomes) {
  RegistroFerramentas registro;
  if (!json::LerJson(texto, json::Destino::MapaTexto(registro))) return std::nullopt;
  auto ffmpeg = registro.find(std::string(nomes.ffmpeg));
  if (ffmpeg == registro.end() || ffmpeg->second.empty()) return std::nullopt;
  if (!registro.contains(std::string(nomes.ffprobe))) return std::nullopt;
  for (const auto& [nome, sha] : registro) {
    // Rejects empty names, "." and "..", and any name containing a forward or back slash, so each
    // key stays a single path component.
    if (nome.empty() || nome == "." || nome == ".." || nome.find_first_of("/\\") != std::string::npos)
      return std::nullopt;
  }
  return registro;
}

}  // namespace verbeta
