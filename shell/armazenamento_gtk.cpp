// O localStorage da página copiado para um arquivo da janela e devolvido a ela na abertura seguinte.
#include "shell/armazenamento_gtk.h"

#include <webkit2/webkit2.h>

#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "nucleo/base/arquivo.h"
#include "nucleo/json/escritor.h"

namespace verbeta {

namespace {

constexpr std::size_t kLimite = 1 << 20;

// Repõe o que faltar (o guardado vai como texto e só vira objeto na página) e avisa a janela de cada setItem
// com o armazenamento inteiro, já em JSON.
constexpr const char* kScript = R"(
  try {
    const salvos = JSON.parse(GUARDADO);
    for (const [k, v] of Object.entries(salvos)) if (typeof v === 'string' && localStorage.getItem(k) === null) localStorage.setItem(k, v);
  } catch {}
  const gravar = Storage.prototype.setItem;
  Storage.prototype.setItem = function (chave, valor) {
    gravar.call(this, chave, valor);
    if (this === window.localStorage) window.webkit.messageHandlers.armazenamento.postMessage(JSON.stringify(Object.fromEntries(
        Array.from({length: localStorage.length}, (_, i) => localStorage.key(i)).map((k) => [k, localStorage.getItem(k)]))));
  };
})";

struct Destino {
  std::filesystem::path arquivo;
};

// Grava num temporário e troca: uma queda no meio nunca deixa o arquivo pela metade.
void AoReceber(WebKitUserContentManager*, WebKitJavascriptResult* resultado, gpointer dados) {
  const auto& arquivo = static_cast<Destino*>(dados)->arquivo;
  JSCValue* valor = webkit_javascript_result_get_js_value(resultado);
  if (!jsc_value_is_string(valor)) return;
  gchar* texto = jsc_value_to_string(valor);
  std::string conteudo(texto ? texto : "");
  g_free(texto);
  if (conteudo.size() > kLimite) return;
  const auto temporario = arquivo.string() + ".novo";
  {
    std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
    saida << conteudo;
    if (!saida.flush()) return;
  }
  std::error_code erro;
  std::filesystem::rename(temporario, arquivo, erro);
  if (erro) std::cerr << "Não foi possível guardar as preferências da página: " << erro.message() << std::endl;
}

}  // namespace

void LigarArmazenamento(WebKitWebView* visao, const std::filesystem::path& arquivo) {
  auto lido = LerArquivoPequeno(arquivo, kLimite);
  std::string guardado;
  json::EscreverTexto(guardado, lido && *lido ? **lido : std::string("{}"));
  std::string script = "(() => {\n  const GUARDADO = " + guardado + ";" + kScript + ")();";

  WebKitUserContentManager* conteudo = webkit_web_view_get_user_content_manager(visao);
  WebKitUserScript* usuario =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(conteudo, usuario);
  webkit_user_script_unref(usuario);
  g_signal_connect_data(conteudo, "script-message-received::armazenamento", G_CALLBACK(AoReceber),
                        new Destino{arquivo}, [](gpointer d, GClosure*) { delete static_cast<Destino*>(d); },
                        GConnectFlags{});
  webkit_user_content_manager_register_script_message_handler(conteudo, "armazenamento");
}

}  // namespace verbeta
