// Montagem, gravação e abertura de documentos e do índice da pasta.
#include "nucleo/documento/repositorio.h"

#include <sys/stat.h>


#include "nucleo/base/arquivo.h"
#include "nucleo/base/tempo.h"
#include "nucleo/documento/documento_json.h"
#include "nucleo/documento/gravar_atomico.h"
#include "nucleo/documento/validacao.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"

namespace verbeta {

namespace fs = std::filesystem;
using json::Destino;
using json::MesmoNome;

namespace {

constexpr const char* kIndice = "indice.json";

Destino DestinoDe(EntradaIndice& e) {
  return Destino::Objeto([&e](std::string_view n) {
    if (MesmoNome(n, "original")) return Destino::Texto(e.Original);
    if (MesmoNome(n, "titulo")) return Destino::Texto(e.Titulo);
    if (MesmoNome(n, "sha256")) return Destino::Texto(e.SHA256);
    return Destino::Ignorar();
  });
}

// The index is written as an object keyed by document id, each entry holding original, titulo and
// sha256, in the Indice's iteration order.
Resultado<std::string> CodificarIndice(const Indice& indice) {
  json::EscritorJson e(true);
  e.InicioObjeto();
  for (const auto& [id, entrada] : indice) {
    e.Membro(id);
    e.InicioObjeto();
    e.Membro("original"), e.Texto(entrada.Original);
    e.Membro("titulo"), e.Texto(entrada.Titulo);
    e.Membro("sha256"), e.Texto(entrada.SHA256);
    e.FimObjeto();
  }
  e.FimObjeto();
  return e.Terminar();
}

}  // namespace

DocumentoMontado MontarDocumento(const std::string& id, const std::string& arquivo, const std::string& sha256,
                                 double duracaoS, const NovoTrabalho& novo, const ResultadoTranscricao& resultado) {
  Documento d;
  d.Versao = 1;
  d.Idioma = "pt-BR";
  d.ID = id;
  d.Titulo = novo.Titulo;
  d.Modelo = novo.Modelo;
  d.Midia = Midia{arquivo, duracaoS, sha256};
  // Both timestamps come from one call, so a new document starts with creation and update times
  // equal.
  d.CriadoEm = d.AtualizadoEm = AgoraRfc3339();
  // Absent metadata, vocabulary, speakers or segments become present but empty, so the saved file
  // holds {} or [] rather than null.
  d.Metadados = novo.Metadados.value_or(MapaTexto{});
  d.Vocabulario = novo.Vocabulario.value_or(std::vector<std::string>{});
  d.Falantes = resultado.Falantes.value_or(std::vector<Falante>{});
  d.Segmentos = resultado.Segmentos.value_or(std::vector<Segmento>{});
  // The validation result is returned alongside the document instead of stopping, so the caller
  // decides what to do with an invalid one.
  auto validacao = ValidarDocumento(d);
  return DocumentoMontado{std::move(d), std::move(validacao)};
}

Resultado<Indice> LerIndice(const fs::path& pasta) {
  Indice indice;
  auto arquivo = AbrirComumSeExistir(pasta / kIndice);
  if (!arquivo) return Falha(arquivo.error());
  // When there is no index file to open, an empty index is returned.
  if (!*arquivo) return indice;
  // Every member name of the top-level object is taken as an id. indice[id] creates the entry, and
  // its fields are filled in place.
  auto destino = Destino::Objeto([&indice](std::string_view id) { return DestinoDe(indice[std::string(id)]); });
  if (auto ok = json::LerJson((*arquivo)->fd(), std::move(destino)); !ok) return Falha(ok.error());
  return indice;
}

Resultado<Indice> Repositorio::LerIndice() const { return verbeta::LerIndice(pasta_); }

Resultado<void> Repositorio::Salvar(const std::string& original, const Documento& documento) const {
  // The document is validated and the index read before anything is written, so a bad document or
  // unreadable index aborts the save with nothing changed.
  if (auto ok = ValidarDocumento(documento); !ok) return ok;
  auto indice = LerIndice();
  if (!indice) return Falha(indice.error());
  auto texto = CodificarDocumento(documento);
  if (!texto) return Falha(texto.error());
  // The document file is written first and the index after it. If the index write fails, the new
  // document file stays on disk without an updated entry.
  if (auto ok = GravarAtomico(pasta_ / (documento.ID + ".vbt"), *texto); !ok) return ok;
  (*indice)[documento.ID] = EntradaIndice{original, documento.Titulo, documento.Midia.SHA256};
  auto textoIndice = CodificarIndice(*indice);
  if (!textoIndice) return Falha(textoIndice.error());
  return GravarAtomico(pasta_ / kIndice, *textoIndice);
}

Resultado<DocumentoComOrigem> Repositorio::Abrir(const std::string& id) const {
  if (!IdentificadorValido(id)) return Falha("Identificador de documento inválido.");
  return AbrirArquivo(pasta_ / (id + ".vbt"));
}

Resultado<DocumentoComOrigem> Repositorio::AbrirArquivo(const fs::path& caminho) {
  auto arquivo = AbrirComum(caminho);
  if (!arquivo) return Falha(arquivo.error());
  struct stat info;
  // The size is checked against kMaxDocumento before decoding. An fstat failure is reported with
  // the same too-large message.
  if (::fstat(arquivo->fd(), &info) != 0 || static_cast<std::uintmax_t>(info.st_size) > kMaxDocumento)
    return Falha("Documento grande demais para abrir.");
  auto documento = DecodificarDocumento(arquivo->fd());
  if (!documento) return Falha("Não foi possível ler o documento.");
  if (auto ok = ValidarDocumento(*documento); !ok) return Falha(ok.error());
  auto indice = verbeta::LerIndice(caminho.parent_path());
  if (!indice) return Falha(indice.error());
  DocumentoComOrigem aberto;
  // Original comes from the index in the file's own folder; a document with no index entry opens
  // with Original empty.
  if (auto it = indice->find(documento->ID); it != indice->end()) aberto.Original = it->second.Original;
  aberto.Doc = std::move(*documento);
  return aberto;
}

}  // namespace verbeta
