// Métodos da ponte que delegam à sessão, com a guarda de início e os diálogos de escolha.
#include "app/app.h"

namespace verbeta {

namespace {

// These are the file patterns offered by the multi-file picker used by SelecionarArquivos. They
// are all lowercase.
const OpcoesDialogo kEscolherGravacoes{
    .titulo = "Escolher gravações",
    .filtros = {{"Áudio e vídeo",
                 {"*.mp4", "*.m4a", "*.mp3", "*.wav", "*.ogg", "*.opus", "*.wma", "*.wmv", "*.asf", "*.avi", "*.mkv",
                  "*.mov", "*.webm"}}},
    .pastaPadrao = {},
    .nomePadrao = {},
};

}  // namespace

Resultado<EstadoApp> App::Estado() {
  // Every delegating method starts with guarda() and returns its error unchanged, so the service
  // is reached only once the guard succeeds.
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  return (*servico)->Estado();
}

Resultado<std::vector<ArquivoSelecionado>> App::SelecionarArquivos() {
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  // The dialog opens only after the guard passes. A dialog failure is returned before anything is
  // selected.
  auto caminhos = anfitriao_.Dialogos().AbrirVarios(kEscolherGravacoes);
  if (!caminhos) return Falha(caminhos.error());
  return (*servico)->Selecionar(*caminhos);
}

Resultado<std::vector<ArquivoSelecionado>> App::ArquivosSoltos(const std::vector<std::string>& caminhos) {
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  // Dropped files skip the dialog but go through the same Selecionar as picked files.
  return (*servico)->Selecionar(caminhos);
}

Resultado<void> App::Iniciar(const std::vector<std::string>& ids, const NovoTrabalho& novo) {
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  return (*servico)->Iniciar(ids, novo);
}

Resultado<void> App::Cancelar(const std::string& id) {
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  return (*servico)->Cancelar(id);
}

Resultado<void> App::Repetir(const std::string& id) {
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  return (*servico)->Repetir(id);
}

Resultado<void> App::SalvarConfiguracoes(const Configuracoes& config) {
  auto servico = guarda();
  if (!servico) return Falha(servico.error());
  // The bridge name SalvarConfiguracoes maps to the service's Configurar.
  return (*servico)->Configurar(config);
}

Resultado<std::string> App::EscolherPasta() {
  // This method does not call guarda(), so the folder picker works even while the guard is
  // failing.
  return anfitriao_.Dialogos().EscolherPasta({.titulo = "Pasta dos documentos", .filtros = {}, .pastaPadrao = {},
                                              .nomePadrao = {}});
}

}  // namespace verbeta
