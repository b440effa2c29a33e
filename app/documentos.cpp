// Métodos da ponte sobre documentos: abrir (e registrar a gravação para o áudio), salvar e exportar.
#include "app/app.h"

#include <sys/stat.h>

#include "app/base64.h"
#include "app/nome_exportacao.h"
#include "nucleo/base/id.h"
#include "nucleo/documento/documento_json.h"
#include "nucleo/documento/gravar_atomico.h"
#include "nucleo/documento/repositorio.h"
#include "nucleo/documento/validacao.h"

namespace verbeta {

namespace {

// 90 MiB de texto Base64: o arquivo decodificado fica em cerca de 67,5 MiB.
constexpr std::size_t kMaxBase64 = 94'371'840;

// Só um arquivo comum (não pasta, link, dispositivo ou fila) pode ser servido ao tocador.
bool ArquivoComum(const std::string& caminho) {
  // lstat does not follow links, so a symbolic link to a regular file fails S_ISREG and is never
  // registered; an empty path fails before any system call is made.
  struct stat st{};
  return !caminho.empty() && ::lstat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Folder part of a path: "/x/y/a.vbt" gives "/x/y", "/a.vbt" gives "/", and "a.vbt" with no slash
// gives empty, which the save dialog takes as the system default.
std::string PastaDe(const std::string& caminho) {
  auto barra = caminho.find_last_of('/');
  if (barra == std::string::npos) return {};
  return barra == 0 ? "/" : caminho.substr(0, barra);
}

}  // namespace

// An empty id goes through the file dialog; a non-empty one is read by the session service and
// registered under the path the service gives for that id. A cancelled dialog is success with an
// empty optional.
Resultado<std::optional<DocumentoAberto>> App::AbrirDocumento(const std::string& id) {
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  if (!id.empty()) {
    auto lido = (*servico)->Abrir(id);
    if (!lido) return Falha(lido.error());
    return registrarAberto((*servico)->CaminhoDocumento(id), std::move(*lido));
  }
  auto escolhido = anfitriao_.Dialogos().AbrirUm(
      {.titulo = "Abrir documento", .filtros = {{"Documento do Verbeta", {"*.vbt"}}}, .pastaPadrao = {}, .nomePadrao = {}});
  if (!escolhido) return Falha(escolhido.error());
  if (escolhido->empty()) return std::optional<DocumentoAberto>();
  auto lido = Repositorio::AbrirArquivo(*escolhido);
  if (!lido) return Falha(lido.error());
  return registrarAberto(*escolhido, std::move(*lido));
}

Resultado<std::optional<DocumentoAberto>> App::AbrirPendente() {
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  std::string caminho;
  {
    // The pending path is taken and cleared under the lock, so each request is served once; the
    // session check runs first, so a request made before startup stays pending until startup.
    std::lock_guard trava(mu);
    caminho.swap(pendente);
  }
  if (caminho.empty()) return std::optional<DocumentoAberto>();
  auto lido = Repositorio::AbrirArquivo(caminho);
  if (!lido) return Falha(lido.error());
  return registrarAberto(std::move(caminho), std::move(*lido));
}

void App::PedirAbertura(std::string caminho) {
  {
    std::lock_guard trava(mu);
    // A newer request overwrites one not yet served; the lock is released before the event is
    // emitted, and the event carries no data.
    pendente = std::move(caminho);
  }
  anfitriao_.Emitir("abrir-pendente", "null");
}

Resultado<std::optional<DocumentoAberto>> App::registrarAberto(std::string caminhoDocumento, DocumentoComOrigem lido) {
  DocumentoAberto aberto{std::move(lido.Doc), {}};
  {
    std::lock_guard trava(mu);
    // Every opened document keeps its path by ID, so earlier documents stay savable and
    // exportable; opening the same ID from another folder replaces its path.
    documentos[aberto.documento.ID] = std::move(caminhoDocumento);
  }
  // Only a regular file gets a new audio ID; otherwise the previous registration is left as is, so
  // the earlier URL keeps playing.
  if (ArquivoComum(lido.Original)) {
    std::string audioId = NovoID();
    {
      std::lock_guard trava(mu);
      // The whole map is replaced by one entry, so the previous recording's URL stops resolving as
      // soon as another recording is registered.
      audios = {{audioId, AudioRegistrado{lido.Original, aberto.documento.Midia.SHA256}}};
    }
    aberto.audioUrl = "/audio/" + audioId;
    // Os picos da forma de onda começam a ser calculados já, se ainda não existem.
    if (auto servico = guarda()) (*servico)->Picos().Pedir(aberto.documento.Midia.SHA256, lido.Original);
  }
  return std::optional<DocumentoAberto>(std::move(aberto));
}

Resultado<void> App::SalvarDocumento(const Documento& documento) {
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  if (auto ok = ValidarDocumento(documento); !ok) return ok;
  // The lock stays held through the write, so the path found in the map cannot be replaced or
  // erased while it is written, and saves run one at a time.
  std::lock_guard trava(mu);
  auto it = documentos.find(documento.ID);
  if (it == documentos.end()) return Falha("Abra o documento antes de salvar.");
  auto texto = CodificarDocumento(documento);
  if (!texto) return Falha(texto.error());
  return GravarAtomico(it->second, *texto);
}

Resultado<std::string> App::ExportarDocumento(const std::string& id, const std::string& formato,
                                              const std::string& base64) {
  std::string caminhoDocumento;
  {
    std::lock_guard trava(mu);
    auto it = documentos.find(id);
    if (it == documentos.end()) return Falha("Abra um documento antes de exportar.");
    caminhoDocumento = it->second;
  }
  // Checks run in this order: registration, format, size, then decoding, all before any dialog
  // opens; the size limit keeps oversized text from being decoded at all.
  if (!FormatoExportacaoValido(formato)) return Falha("Formato de exportação inválido.");
  if (base64.size() > kMaxBase64) return Falha("Exportação grande demais.");
  auto bytes = DecodificarBase64(base64);
  if (!bytes) return Falha(bytes.error());
  auto escolhido = anfitriao_.Dialogos().Salvar({
      .titulo = "Salvar exportação",
      .filtros = {{"Documento exportado", {"*." + formato}}},
      .pastaPadrao = PastaDe(caminhoDocumento),
      .nomePadrao = NomePadraoExportacao(caminhoDocumento, formato),
  });
  if (!escolhido) return Falha(escolhido.error());
  // A cancelled dialog returns an empty string and writes nothing.
  if (escolhido->empty()) return std::string();
  // The chosen name may be adjusted for the format; the tests expect "ata" with "txt" to become
  // "ata.txt".
  std::string final = CaminhoFinalExportacao(*escolhido, formato);
  if (auto ok = GravarAtomico(final, *bytes); !ok) return Falha(ok.error());
  return final;
}

// Returns a copy taken under the lock, so the caller keeps path and hash even if a later open
// replaces the map.
std::optional<AudioRegistrado> App::audioRegistrado(const std::string& id) {
  std::lock_guard trava(mu);
  auto it = audios.find(id);
  if (it == audios.end()) return std::nullopt;
  return it->second;
}

}  // namespace verbeta
