// Diálogos de arquivo do GTK levados ao laço principal, com a espera do fio que chamou.
#include "shell/dialogos_gtk.h"

#include <fnmatch.h>
#include <gtk/gtk.h>

#include <cstring>
#include <future>

namespace verbeta {

// Shared between the calling thread and the main-loop callbacks through shared_ptr, so it outlives
// whichever side finishes last.
struct DialogosGtk::Pedido {
  GtkFileChooserAction acao;
  bool varios;
  OpcoesDialogo opcoes;
  GtkWindow* pai;
  std::promise<std::vector<std::string>> promessa;
  // Guards the promise. The "response" handler, the closure's destroy notify and Encerrar can all
  // try to answer, and only the first answer reaches the waiting thread.
  std::once_flag respondido;

  void Responder(std::vector<std::string> caminhos) {
    std::call_once(respondido, [&] { promessa.set_value(std::move(caminhos)); });
  }
};

namespace {

// Owned by the custom GTK filter and deleted by the destroy notify given to
// gtk_file_filter_add_custom.
struct Filtro {
  std::vector<std::string> padroes;
};

// Matches the base name after the last '/' of the full filename when GTK supplies one, and
// otherwise the display name. FNM_CASEFOLD makes "*.TXT" match "nota.txt".
gboolean CasaFiltro(const GtkFileFilterInfo* info, gpointer dados) {
  const char* nome = info->display_name ? info->display_name : info->filename;
  if (!nome) return FALSE;
  if (info->filename) {
    const char* barra = std::strrchr(info->filename, '/');
    nome = barra ? barra + 1 : info->filename;
  }
  for (const auto& p : static_cast<Filtro*>(dados)->padroes) {
    if (fnmatch(p.c_str(), nome, FNM_CASEFOLD) == 0) return TRUE;
  }
  return FALSE;
}

// Heap box handed to the main loop. The closure destroy notify in Mostrar deletes it.
struct Contexto {
  std::shared_ptr<DialogosGtk::Pedido> pedido;
};

// Only GTK_RESPONSE_ACCEPT yields paths. Cancel, closing the window or any other response id
// answers with an empty list.
void AoResponder(GtkDialog* dialogo, gint resposta, gpointer dados) {
  auto* ctx = static_cast<Contexto*>(dados);
  std::vector<std::string> caminhos;
  if (resposta == GTK_RESPONSE_ACCEPT) {
    GSList* lista = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialogo));
    for (GSList* i = lista; i; i = i->next) {
      // The string is copied into std::string before g_free releases GTK's copy.
      caminhos.emplace_back(static_cast<char*>(i->data));
      g_free(i->data);
    }
    g_slist_free(lista);
  }
  ctx->pedido->Responder(std::move(caminhos));
  // Destroying the dialog runs the closure destroy notify. Its second Responder call is ignored by
  // call_once.
  gtk_widget_destroy(GTK_WIDGET(dialogo));
}

// Runs on the thread of the default main context and builds a fresh dialog for each request.
gboolean Mostrar(gpointer dados) {
  auto* ctx = static_cast<Contexto*>(dados);
  auto& p = *ctx->pedido;
  // The accept button label follows the action: save gives "_Salvar", folder gives "_Escolher",
  // and anything else gives "_Abrir".
  const bool salvar = p.acao == GTK_FILE_CHOOSER_ACTION_SAVE;
  GtkWidget* dialogo = gtk_file_chooser_dialog_new(
      p.opcoes.titulo.c_str(), p.pai, p.acao, "_Cancelar", GTK_RESPONSE_CANCEL,
      salvar ? "_Salvar" : (p.acao == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "_Escolher" : "_Abrir"),
      GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* escolha = GTK_FILE_CHOOSER(dialogo);
  gtk_file_chooser_set_select_multiple(escolha, p.varios);
  // Restricts choices to local files, so gtk_file_chooser_get_filenames can return real paths.
  gtk_file_chooser_set_local_only(escolha, TRUE);
  if (salvar) gtk_file_chooser_set_do_overwrite_confirmation(escolha, TRUE);
  if (!p.opcoes.pastaPadrao.empty()) gtk_file_chooser_set_current_folder(escolha, p.opcoes.pastaPadrao.c_str());
  // A suggested file name only applies to a save dialog.
  if (salvar && !p.opcoes.nomePadrao.empty()) gtk_file_chooser_set_current_name(escolha, p.opcoes.nomePadrao.c_str());
  for (const auto& f : p.opcoes.filtros) {
    GtkFileFilter* filtro = gtk_file_filter_new();
    gtk_file_filter_set_name(filtro, f.nome.c_str());
    // Each filter gets its own copy of the patterns, so the dialog does not depend on `opcoes`
    // after this call.
    gtk_file_filter_add_custom(
        filtro, static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME), CasaFiltro,
        new Filtro{f.padroes}, [](gpointer d) { delete static_cast<Filtro*>(d); });
    gtk_file_chooser_add_filter(escolha, filtro);
  }
  gtk_window_set_modal(GTK_WINDOW(dialogo), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialogo), TRUE);
  // The destroy notify runs when the handler is disconnected, which includes dialog destruction.
  // Any dialog destroyed without a response therefore still answers the caller with an empty list.
  g_signal_connect_data(dialogo, "response", G_CALLBACK(AoResponder), ctx,
                        [](gpointer d, GClosure*) {
                          auto* c = static_cast<Contexto*>(d);
                          c->pedido->Responder({});  // destruído sem resposta: cancelado
                          delete c;
                        },
                        GConnectFlags(0));
  gtk_widget_show(dialogo);
  // Removes the idle source so the dialog is shown exactly once.
  return G_SOURCE_REMOVE;
}

}  // namespace

// Blocks the calling thread until the dialog answers or Encerrar cancels the request. An empty
// vector means cancelled.
std::vector<std::string> DialogosGtk::abrir(int acao, bool varios, const OpcoesDialogo& opcoes) {
  auto pedido = std::make_shared<Pedido>();
  pedido->acao = static_cast<GtkFileChooserAction>(acao);
  pedido->varios = varios;
  pedido->opcoes = opcoes;
  pedido->pai = janela_;
  // The future is taken before the request is shared, because the main loop may answer as soon as
  // the request is scheduled.
  auto futuro = pedido->promessa.get_future();
  {
    std::lock_guard trava(mu_);
    // After Encerrar nothing is scheduled. The request is never registered, so the call returns
    // immediately.
    if (encerrado_) return {};
    pendentes_.insert(pedido);
  }
  // A null context targets the default main context. GLib runs Mostrar at once if the caller
  // already owns that context, and otherwise queues it there.
  g_main_context_invoke(nullptr, Mostrar, new Contexto{pedido});
  auto caminhos = futuro.get();
  std::lock_guard trava(mu_);
  // Unregisters the request whether it was answered by the dialog or by Encerrar.
  pendentes_.erase(pedido);
  return caminhos;
}

void DialogosGtk::Encerrar() {
  std::set<std::shared_ptr<Pedido>> pendentes;
  {
    std::lock_guard trava(mu_);
    encerrado_ = true;
    // Takes a copy and answers outside the lock, so Responder never runs while mu_ is held.
    pendentes = pendentes_;
  }
  for (const auto& p : pendentes) p->Responder({});
}

Resultado<std::vector<std::string>> DialogosGtk::AbrirVarios(const OpcoesDialogo& opcoes) {
  return abrir(GTK_FILE_CHOOSER_ACTION_OPEN, true, opcoes);
}

Resultado<std::string> DialogosGtk::AbrirUm(const OpcoesDialogo& opcoes) {
  auto r = abrir(GTK_FILE_CHOOSER_ACTION_OPEN, false, opcoes);
  // A cancelled dialog comes back as an empty string.
  return r.empty() ? std::string() : r.front();
}

Resultado<std::string> DialogosGtk::Salvar(const OpcoesDialogo& opcoes) {
  auto r = abrir(GTK_FILE_CHOOSER_ACTION_SAVE, false, opcoes);
  return r.empty() ? std::string() : r.front();
}

Resultado<std::string> DialogosGtk::EscolherPasta(const OpcoesDialogo& opcoes) {
  auto r = abrir(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, false, opcoes);
  return r.empty() ? std::string() : r.front();
}

}  // namespace verbeta
