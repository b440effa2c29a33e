// A fila de trabalhos: seleção de arquivos, criação, cancelamento, repetição, mudanças e o trabalhador.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "nucleo/base/texto.h"
#include "nucleo/documento/validacao.h"
#include "nucleo/midia/extensao.h"
#include "nucleo/servico/servico.h"

namespace verbeta {

namespace fs = std::filesystem;

namespace {

// Set on a job by alterar when saving the index fails.
constexpr const char* kNaoAtualizado = "Não foi possível atualizar o índice local. Confira o espaço em disco.";

bool ArquivoDisponivel(const std::string& caminho) {
  struct stat info;
  // Requires a regular file that this process can read. stat follows links, so a link to a regular
  // file passes.
  return ::stat(caminho.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(caminho.c_str(), R_OK) == 0;
}

std::string NomeDoArquivo(const std::string& caminho) { return fs::path(caminho).filename().string(); }

// Um NUL cortaria o caminho no sistema (o arquivo conferido não seria o nomeado); os outros controles não
// aparecem em nomes que alguém escolha, e confundiriam o que é mostrado.
bool TemControle(std::string_view caminho) {
  // Only bytes below 0x20 and DEL count. Bytes at 0x80 and above, as in UTF-8 names, pass.
  return std::ranges::any_of(caminho, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::string TituloDoTrabalho(const std::string& titulo, std::size_t arquivos, const std::string& caminho) {
  // With one file the title is used as typed. With more, " · " and the file name are appended, so
  // jobs from the same request can be told apart.
  return arquivos == 1 ? titulo : titulo + " \u00B7 " + NomeDoArquivo(caminho);
}

}  // namespace

// Every path is checked before any id is created, so one bad path leaves selecionados unchanged.
// Selecting the same path twice gives two separate ids.
Resultado<std::vector<ArquivoSelecionado>> Servico::Selecionar(const std::vector<std::string>& caminhos) {
  std::lock_guard trava(mu);
  for (const auto& caminho : caminhos) {
    // The format checks run before stat, so a malformed or unaccepted path gets the format message
    // even when it does not exist.
    if (TemControle(caminho) || !fs::path(caminho).is_absolute() || !ExtensaoAceita(caminho))
      return Falha("Escolha arquivos de áudio ou vídeo em um formato aceito.");
    if (!ArquivoDisponivel(caminho)) return Falha("Um dos arquivos selecionados não está disponível.");
  }
  std::vector<ArquivoSelecionado> resposta;
  resposta.reserve(caminhos.size());
  for (const auto& caminho : caminhos) {
    auto id = ID();
    selecionados[id] = caminho;
    resposta.push_back({id, NomeDoArquivo(caminho)});
  }
  return resposta;
}

// Validation and trimming run before the lock. The id check, then the title check, run before any
// job is created, so a failure in either creates nothing and consumes no selection.
Resultado<void> Servico::Iniciar(const std::vector<std::string>& ids, const NovoTrabalho& novo) {
  if (auto ok = ValidarNovo(novo); !ok) return ok;
  if (ids.empty() || ids.size() > 200) return Falha("Selecione de 1 a 200 arquivos.");
  NovoTrabalho limpo = novo;
  limpo.Titulo = std::string(AparaEspacosUnicode(novo.Titulo));
  if (limpo.Vocabulario) {
    std::vector<std::string> palavras;
    for (const auto& p : *limpo.Vocabulario)
      if (auto aparada = AparaEspacosUnicode(p); !aparada.empty()) palavras.emplace_back(aparada);
    limpo.Vocabulario = std::move(palavras);
  }
  {
    std::lock_guard trava(mu);
    // Um id repetido conta como já usado: nenhum trabalho é criado.
    std::set<std::string_view> vistos;
    for (const auto& id : ids) {
      auto it = selecionados.find(id);
      // Each id must exist, map to a non-empty path, and appear only once in the request.
      if (it == selecionados.end() || it->second.empty() || !vistos.insert(id).second)
        return Falha("Selecione novamente os arquivos deste trabalho.");
    }
    // O título montado com o nome do arquivo também cabe no limite; senão o trabalho só falharia no fim.
    for (const auto& id : ids) {
      // The check uses the same TituloDoTrabalho as the creation loop. For example, two files make
      // the title plus " · " plus the file name, and that length is compared with kMaxTitulo.
      if (TituloDoTrabalho(limpo.Titulo, ids.size(), selecionados.at(id)).size() > kMaxTitulo)
        return Falha("Confira o título, o modelo e os dados do trabalho.");
    }
    for (const auto& id : ids) {
      auto it = selecionados.find(id);
      RegistroTrabalho r;
      r.ID = ID();
      r.Titulo = TituloDoTrabalho(limpo.Titulo, ids.size(), it->second);
      r.Estado = "na_fila";
      r.Original = it->second;
      r.Novo = limpo;
      // The stored Novo carries the final title. The documents folder and server are copied from
      // config at creation time.
      r.Novo.Titulo = r.Titulo;
      r.DocumentoPasta = config.PastaDocumentos;
      r.Servidor = config.Servidor;
      trabalhos.push_back(std::move(r));
      // Each id is consumed, so another Iniciar with it fails with "Selecione novamente".
      selecionados.erase(it);
    }
    // If saving fails, the new jobs stay in memory and the error is returned before emitir and the
    // wake.
    if (auto ok = persistirLocked(); !ok) return ok;
  }
  // Runs after the lock is released.
  emitir();
  acordar.Enviar();
  return {};
}

// Any state except "pronto" can be cancelled, including "erro" or one already cancelled. A running
// job's context is cancelled, but its entry in cancelamentos stays, and this path calls no emitir.
Resultado<void> Servico::Cancelar(const std::string& id) {
  std::lock_guard trava(mu);
  auto it = std::find_if(trabalhos.begin(), trabalhos.end(), [&](const auto& t) { return t.ID == id; });
  if (it == trabalhos.end()) return Falha("Trabalho não encontrado.");
  if (it->Estado == "pronto") return Falha("O documento já está salvo.");
  if (auto c = cancelamentos.find(id); c != cancelamentos.end()) c->second->Cancelar();
  it->Estado = "cancelado";
  it->Mensagem = "Trabalho cancelado.";
  return persistirLocked();
}

// Only "erro" or "cancelado" jobs can be repeated. While the job's context is still registered in
// cancelamentos, the request is refused. The save result is returned only after emitir and the
// wake, so the job is back in the queue in memory even if saving failed.
Resultado<void> Servico::Repetir(const std::string& id) {
  Resultado<void> gravado;
  {
    std::lock_guard trava(mu);
    auto it = std::find_if(trabalhos.begin(), trabalhos.end(), [&](const auto& t) {
      return t.ID == id && (t.Estado == "erro" || t.Estado == "cancelado");
    });
    if (it == trabalhos.end()) return Falha("Este trabalho não pode ser reiniciado agora.");
    if (cancelamentos.contains(id)) return Falha("Aguarde o cancelamento terminar antes de tentar novamente.");
    it->Estado = "na_fila";
    it->Mensagem.clear();
    gravado = persistirLocked();
  }
  emitir();
  acordar.Enviar();
  return gravado;
}

// mudanca runs under the lock. If saving fails, the job gets kNaoAtualizado as its message. An
// unknown id changes nothing but still triggers emitir.
void Servico::alterar(const std::string& id, const Mudanca& mudanca, bool persistir) {
  {
    std::lock_guard trava(mu);
    auto it = std::find_if(trabalhos.begin(), trabalhos.end(), [&](const auto& t) { return t.ID == id; });
    if (it != trabalhos.end()) {
      mudanca(*it);
      if (persistir && !persistirLocked()) {
        for (auto& t : trabalhos)
          if (t.ID == id) t.Mensagem = kNaoAtualizado;
      }
    }
  }
  emitir();
}

// Takes the first "na_fila" job in list order, so jobs run in creation order. The child context is
// registered in cancelamentos before the state changes, so Cancelar can reach the job. Returns
// nullopt once the service context is cancelled.
std::optional<Servico::Reserva> Servico::reservarProximo() {
  std::lock_guard trava(mu);
  if (ctx->Cancelado()) return std::nullopt;
  auto it = std::find_if(trabalhos.begin(), trabalhos.end(), [](const auto& t) { return t.Estado == "na_fila"; });
  if (it == trabalhos.end()) return std::nullopt;
  auto ctxTrabalho = Contexto::Filho(ctx);
  cancelamentos[it->ID] = ctxTrabalho;
  it->Estado = "preparando";
  return Reserva{*it, std::move(ctxTrabalho)};
}

// The outer wait sleeps until a signal and the inner loop drains the queue. Signals collapse, so
// one signal is enough to process every queued job. The loop ends when ctx is cancelled.
void Servico::trabalhador() {
  while (acordar.Esperar(ctx)) {
    while (auto reserva = reservarProximo()) processar(reserva->trabalho, reserva->ctx);
  }
}

// The first job with this DocumentoID supplies the folder. Without one, the folder currently in
// config is used.
fs::path Servico::pastaDoDocumentoLocked(const std::string& documentoId) const {
  for (const auto& t : trabalhos)
    if (t.DocumentoID == documentoId) return t.DocumentoPasta;
  return config.PastaDocumentos;
}

// The folder is looked up under the lock, and the document is opened after the lock is released.
Resultado<DocumentoComOrigem> Servico::Abrir(const std::string& documentoId) {
  fs::path pasta;
  {
    std::lock_guard trava(mu);
    pasta = pastaDoDocumentoLocked(documentoId);
  }
  return Repositorio(pasta).Abrir(documentoId);
}

std::string Servico::CaminhoDocumento(const std::string& documentoId) {
  std::lock_guard trava(mu);
  // The path is that folder joined with the id plus ".vbt".
  return (pastaDoDocumentoLocked(documentoId) / (documentoId + ".vbt")).string();
}

}  // namespace verbeta
