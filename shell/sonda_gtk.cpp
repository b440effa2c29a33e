// Sonda dos testes da janela: linhas de JavaScript da entrada padrão avaliadas na página.
#include "shell/sonda_gtk.h"

#include <webkit2/webkit2.h>

#include <iostream>
#include <string>

#include "nucleo/json/escritor.h"

namespace verbeta {

namespace {

// Builds one JSON line per finished call. A success splices `conteudo` in as raw JSON, with an
// empty one becoming null. A failure escapes it as a JSON string. The flush lets a reader blocked
// on the pipe see each line at once.
void Responder(bool ok, std::string_view conteudo) {
  std::string linha = ok ? R"({"ok":true,"valor":)" : R"({"ok":false,"erro":)";
  if (ok) {
    linha += conteudo.empty() ? "null" : conteudo;
  } else {
    json::EscreverTexto(linha, conteudo);
  }
  linha += "}\n";
  std::cout << linha << std::flush;
}

// This callback owns the GError and the JSCValue, so it frees both here. An undefined result skips
// jsc_value_to_json and is sent as null.
void AoTerminar(GObject* visao, GAsyncResult* resultado, gpointer) {
  GError* erro = nullptr;
  JSCValue* valor = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(visao), resultado, &erro);
  if (!valor) {
    Responder(false, erro ? erro->message : "sem resultado");
    if (erro) g_error_free(erro);
    return;
  }
  gchar* texto = jsc_value_is_undefined(valor) ? nullptr : jsc_value_to_json(valor, 0);
  Responder(true, texto ? texto : "");
  g_free(texto);
  g_object_unref(valor);
}

gboolean AoLer(GIOChannel* canal, GIOCondition, gpointer dados) {
  gchar* linha = nullptr;
  gsize tamanho = 0;
  GIOStatus estado = g_io_channel_read_line(canal, &linha, &tamanho, nullptr, nullptr);
  // AGAIN means a full line has not arrived yet, so the watch stays in place.
  if (estado == G_IO_STATUS_AGAIN) return G_SOURCE_CONTINUE;
  if (estado != G_IO_STATUS_NORMAL || !linha) {
    g_free(linha);
    return G_SOURCE_REMOVE;  // entrada fechada: a sonda se cala
  }
  std::string corpo(linha, tamanho);
  g_free(linha);
  while (!corpo.empty() && (corpo.back() == '\n' || corpo.back() == '\r')) corpo.pop_back();
  // Calls are not awaited here, so several can be in flight at once and replies come in the order
  // they complete.
  webkit_web_view_call_async_javascript_function(static_cast<WebKitWebView*>(dados), corpo.c_str(),
                                                 static_cast<gssize>(corpo.size()), nullptr, nullptr, nullptr, nullptr,
                                                 AoTerminar, nullptr);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void LigarSonda(WebKitWebView* visao) {
  // Descriptor 0 is standard input, and with no encoding the channel reads raw bytes. The watch
  // keeps its own reference, so dropping ours leaves the channel alive until AoLer removes the
  // source.
  GIOChannel* canal = g_io_channel_unix_new(0);
  g_io_channel_set_encoding(canal, nullptr, nullptr);
  g_io_add_watch(canal, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), AoLer, visao);
  g_io_channel_unref(canal);
}

}  // namespace verbeta
