// O módulo da janela: a janela GTK com a visão web — opções da janela, fechamento pelo protocolo, meta de
// memória e solturas. Carregado pelo executável só no modo janela (shell/modulo_janela.h).
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <iostream>

#include "app/memoria_visao.h"
#include "app/pastas_usuario.h"
#include "shell/anfitriao_local.h"
#include "shell/armazenamento_gtk.h"
#include "shell/arrasto.h"
#include "shell/dialogos_gtk.h"
#include "shell/dialogos_roteiro.h"
#include "shell/eventos.h"
#include "shell/fios_sob_demanda.h"
#include "shell/instancia.h"
#include "shell/modulo_janela.h"
#include "shell/servidor.h"
#include "shell/sonda_gtk.h"

namespace verbeta {

namespace {

int FalhaAoAbrir(const std::string& texto) {
  std::cerr << "Não foi possível abrir o Verbeta: " << texto << std::endl;
  return 0;
}

// O WebKitGTK não oferece meta de memória: a operação existe, mas não faz nada.
class VisaoWebKit : public VisaoWeb {
 public:
  bool ativa = false;
  bool Ativa() const override { return ativa; }
  std::unique_ptr<interfaceMemoria> PedirInterfaceMemoria() override { return nullptr; }
};

struct Janela {
  App* app = nullptr;
  GtkWidget* janela = nullptr;
  WebKitWebView* visao = nullptr;
  VisaoWebKit memoria;
  ArrastoPendente arrasto;  // os URIs do último arrasto sobre a visão web
  // Os tratadores de soltura rodam fora do laço do GTK; os fios ociosos terminam sozinhos.
  FiosSobDemanda solturas{2, std::chrono::seconds(1)};
  std::string endereco;  // o endereço com o token, que abre a interface pelo desvio que põe o cookie da sessão
  bool desviada = false;  // a página já foi aberta pelo desvio por falta do cookie
};

gboolean AoPedirFechar(GtkWidget*, GdkEvent*, gpointer dados) {
  return static_cast<Janela*>(dados)->app->antesFechar() ? TRUE : FALSE;
}

void AoMudarAtividade(GObject* objeto, GParamSpec*, gpointer dados) {
  DefinirMemoriaBaixa(static_cast<Janela*>(dados)->memoria, !gtk_window_is_active(GTK_WINDOW(objeto)));
}

gboolean AoReceberFoco(GtkWidget* janela, GdkEvent*, gpointer dados) {
  auto* j = static_cast<Janela*>(dados);
  if (gtk_widget_is_sensitive(janela)) {
    DefinirMemoriaBaixa(j->memoria, false);
    gtk_widget_grab_focus(GTK_WIDGET(j->visao));
  }
  return FALSE;
}

// O WebKitGTK pede os dados do arrasto durante o movimento: os URIs ficam guardados, presos ao arrasto,
// para a soltura dele.
void AoReceberArrasto(GtkWidget*, GdkDragContext* contexto, gint, gint, GtkSelectionData* selecao, guint, guint,
                      gpointer dados) {
  auto* j = static_cast<Janela*>(dados);
  gchar** uris = gtk_selection_data_get_uris(selecao);
  if (!uris) return;
  std::vector<std::string> lista;
  for (gchar** u = uris; *u; ++u) lista.emplace_back(*u);
  g_strfreev(uris);
  j->arrasto.Guardar(std::shared_ptr<void>(g_object_ref(contexto), g_object_unref), std::move(lista));
}

struct Soltura {
  Janela* janela;
  std::vector<std::string> uris;
};

void AoAvaliarAlvo(GObject* visao, GAsyncResult* resultado, gpointer dados) {
  std::unique_ptr<Soltura> s(static_cast<Soltura*>(dados));
  JSCValue* valor = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(visao), resultado, nullptr);
  if (!valor) return;
  bool alvo = jsc_value_is_boolean(valor) && jsc_value_to_boolean(valor);
  g_object_unref(valor);
  if (!alvo) return;
  std::vector<std::string> caminhos;
  for (const auto& uri : s->uris) {
    gchar* caminho = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (!caminho) continue;  // só arquivos locais
    caminhos.emplace_back(caminho);
    g_free(caminho);
  }
  if (caminhos.empty()) return;
  App* app = s->janela->app;
  s->janela->solturas.enqueue([app, caminhos = std::move(caminhos)] { app->soltarArquivos(caminhos); });
}

// Na soltura, pergunta à página se o ponto está sobre um alvo (--verbeta-soltar: drop) antes de entregar.
gboolean AoSoltar(GtkWidget*, GdkDragContext* contexto, gint x, gint y, guint, gpointer dados) {
  auto* j = static_cast<Janela*>(dados);
  std::vector<std::string> uris = j->arrasto.Tomar(contexto);
  if (uris.empty()) return FALSE;
  std::string script = "!!(window.vbtSoltar && window.vbtSoltar.alvo(" + std::to_string(x) + "," + std::to_string(y) + "))";
  webkit_web_view_evaluate_javascript(j->visao, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, AoAvaliarAlvo, new Soltura{j, std::move(uris)});
  return FALSE;  // a página também recebe a soltura
}

// Recarregada, a página abre de novo pelo endereço com o token: o desvio renova o cookie da sessão e entrega o
// token, sem depender do armazenamento da aba. Recusada na partida (o cookie não chegou ao WebKit), também: uma
// vez só.
gboolean AoDecidir(WebKitWebView* visao, WebKitPolicyDecision* decisao, WebKitPolicyDecisionType tipo, gpointer dados) {
  auto* j = static_cast<Janela*>(dados);
  if (tipo == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* resposta = WEBKIT_RESPONSE_POLICY_DECISION(decisao);
    if (j->desviada || !webkit_response_policy_decision_is_main_frame_main_resource(resposta) ||
        webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(resposta)) != 403)
      return FALSE;
    j->desviada = true;
    webkit_policy_decision_ignore(decisao);
    webkit_web_view_load_uri(visao, j->endereco.c_str());
    return TRUE;
  }
  if (tipo != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* acao =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decisao));
  if (webkit_navigation_action_get_navigation_type(acao) != WEBKIT_NAVIGATION_TYPE_RELOAD) return FALSE;
  webkit_policy_decision_ignore(decisao);
  webkit_web_view_load_uri(visao, j->endereco.c_str());
  return TRUE;
}

// A página abre direto com o token no fragmento, e o cookie da sessão (o valor da sessão, nunca o token) vai antes
// ao WebKit: o mesmo que o servidor daria em /?t= (só deste computador, fora do alcance dos scripts). Sem o desvio por /?t=, a página chega uma ida
// e volta antes. O cookie chega ao processo de rede antes de o processo da página existir; se mesmo assim faltar,
// o servidor recusa a página e AoDecidir a abre pelo desvio.
void AbrirPagina(Janela& j, const ServidorLocal& servidor) {
  j.endereco = servidor.Endereco();
  SoupCookie* cookie = soup_cookie_new(ServidorLocal::kNomeCookie, servidor.ValorCookie().c_str(), "127.0.0.1", "/", -1);
  soup_cookie_set_http_only(cookie, TRUE);
  soup_cookie_set_same_site_policy(cookie, SOUP_SAME_SITE_POLICY_STRICT);
  WebKitWebsiteDataManager* dados = webkit_web_context_get_website_data_manager(webkit_web_view_get_context(j.visao));
  webkit_cookie_manager_add_cookie(webkit_website_data_manager_get_cookie_manager(dados), cookie, nullptr, nullptr,
                                   nullptr);
  soup_cookie_free(cookie);
  webkit_web_view_load_uri(j.visao, servidor.EnderecoDaPagina().c_str());
}

gboolean AoSinal(gpointer dados) {
  gtk_window_close(GTK_WINDOW(static_cast<Janela*>(dados)->janela));
  return G_SOURCE_CONTINUE;
}

// A interface é em português do Brasil seja qual for o idioma do usuário: datas e números da página.
void DefinirIdioma(WebKitWebContext* contexto) {
  const gchar* const idiomas[] = {"pt-BR", nullptr};
  webkit_web_context_set_preferred_languages(contexto, idiomas);
}

// A ortografia em pt-BR carrega o dicionário no fio da janela (centenas de ms): só depois da tela pronta.
gboolean LigarOrtografia(gpointer visao) {
  WebKitWebContext* contexto = webkit_web_view_get_context(WEBKIT_WEB_VIEW(visao));
  const gchar* const ortografia[] = {"pt_BR", nullptr};
  webkit_web_context_set_spell_checking_languages(contexto, ortografia);
  webkit_web_context_set_spell_checking_enabled(contexto, TRUE);
  return G_SOURCE_REMOVE;
}

// A página chama TelaPronta pela ponte quando o primeiro estado já está na tela.
void AoCarregarRecurso(WebKitWebView* visao, WebKitWebResource*, WebKitURIRequest* pedido, gpointer) {
  std::string_view uri = webkit_uri_request_get_uri(pedido);
  if (!uri.ends_with("/_ponte/TelaPronta")) return;
  g_signal_handlers_disconnect_by_func(visao, reinterpret_cast<gpointer>(AoCarregarRecurso), nullptr);
  g_idle_add_full(G_PRIORITY_LOW, LigarOrtografia, visao, nullptr);
}

// O texto da página usa a família sans-serif; aqui ela passa a ser a fonte do desktop, a mesma de system-ui.
// Dita assim, pelo nome, cada tamanho e peso custa ao WebKit metade das buscas de fonte de system-ui.
void DefinirFonte(WebKitSettings* ajustes) {
  gchar* nome = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-font-name", &nome, nullptr);
  if (!nome) return;
  PangoFontDescription* fonte = pango_font_description_from_string(nome);
  g_free(nome);
  const char* familia = pango_font_description_get_family(fonte);
  if (familia && *familia) webkit_settings_set_sans_serif_font_family(ajustes, familia);
  pango_font_description_free(fonte);
}

WebKitWebView* CriarVisao(const std::filesystem::path& dadosVisao) {
  std::string pasta = dadosVisao.string();
  WebKitWebsiteDataManager* dados = webkit_website_data_manager_new("base-data-directory", pasta.c_str(),
                                                                    "base-cache-directory", pasta.c_str(), nullptr);
  WebKitWebContext* contexto = webkit_web_context_new_with_website_data_manager(dados);
  g_object_unref(dados);
  DefinirIdioma(contexto);
  auto* visao = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(contexto));
  g_object_unref(contexto);
  WebKitSettings* ajustes = webkit_web_view_get_settings(visao);
  webkit_settings_set_hardware_acceleration_policy(ajustes, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // O endpoint de áudio reconhece a própria janela por este nome no agente.
  webkit_settings_set_user_agent_with_application_details(ajustes, "Verbeta", nullptr);
  webkit_settings_set_enable_developer_extras(ajustes, FALSE);
  DefinirFonte(ajustes);
  return visao;
}

gboolean AoPedirFrente(gpointer dados) {
  gtk_window_present(GTK_WINDOW(static_cast<Janela*>(dados)->janela));
  return G_SOURCE_REMOVE;
}

int ExecutarJanela(const OpcoesShell& opcoes, ConfiguracaoApp config, std::chrono::steady_clock::time_point inicio,
                   int escutaPedidos) {
  if (!gtk_init_check(nullptr, nullptr)) return FalhaAoAbrir("não há tela disponível para a janela (DISPLAY).");

  Janela j;
  j.janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(j.janela), "Verbeta");
  gtk_window_set_default_size(GTK_WINDOW(j.janela), 1200, 850);
  GdkGeometry minimo{};
  minimo.min_width = 900;
  minimo.min_height = 640;
  gtk_window_set_geometry_hints(GTK_WINDOW(j.janela), nullptr, &minimo, GDK_HINT_MIN_SIZE);

  std::unique_ptr<Dialogos> dialogos;
  DialogosGtk* dialogosGtk = nullptr;
  if (!opcoes.respostasDialogos.empty()) {
    auto roteiro = DialogosRoteiro::Ler(opcoes.respostasDialogos);
    if (!roteiro) return FalhaAoAbrir(roteiro.error().texto());
    dialogos = std::move(*roteiro);
  } else {
    auto gtk = std::make_unique<DialogosGtk>(GTK_WINDOW(j.janela));
    dialogosGtk = gtk.get();
    dialogos = std::move(gtk);
  }

  // A sonda dos testes só existe na versão de desenvolvimento.
  const char* pedidoSonda = std::getenv("VBT_SONDA");
  const bool sonda = config.desenvolvimento && pedidoSonda && std::string_view(pedidoSonda) == "1";
  std::filesystem::path dadosVisao = (config.pastaDados ? config.pastaDados() : PastaDadosPadrao()) / "WebView2";
  CentralEventos eventos;
  AnfitriaoLocal anfitriao(eventos, *dialogos, [&j] {
    g_idle_add(
        [](gpointer dados) -> gboolean {
          AoSinal(dados);
          return G_SOURCE_REMOVE;
        },
        &j);
  });
  App app(std::move(config), anfitriao, inicio);
  j.app = &app;
  if (!opcoes.arquivo.empty()) app.PedirAbertura(opcoes.arquivo);
  // Outra partida na mesma pasta de dados: esta janela vem para a frente e abre o documento pedido.
  ReceptorPedidos receptor(escutaPedidos, [&app, &j](PedidoInstancia pedido) {
    if (!pedido.arquivo.empty()) app.PedirAbertura(std::move(pedido.arquivo));
    g_idle_add(AoPedirFrente, &j);
  });
  ServidorLocal servidor(app, eventos);
  if (auto ok = servidor.Iniciar(0); !ok) return FalhaAoAbrir(ok.error().texto());

  Ctx ctx = Contexto::Raiz();
  std::jthread partida([&app, ctx] { app.startup(ctx); });

  j.visao = CriarVisao(dadosVisao);
  LigarArmazenamento(j.visao, dadosVisao / "armazenamento.json");
  if (sonda) LigarSonda(j.visao);
  gtk_container_add(GTK_CONTAINER(j.janela), GTK_WIDGET(j.visao));
  g_signal_connect(j.janela, "delete-event", G_CALLBACK(AoPedirFechar), &j);
  g_signal_connect(j.janela, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(j.janela, "notify::is-active", G_CALLBACK(AoMudarAtividade), &j);
  g_signal_connect(j.janela, "focus-in-event", G_CALLBACK(AoReceberFoco), &j);
  g_signal_connect(j.visao, "drag-data-received", G_CALLBACK(AoReceberArrasto), &j);
  g_signal_connect(j.visao, "drag-drop", G_CALLBACK(AoSoltar), &j);
  g_signal_connect(j.visao, "decide-policy", G_CALLBACK(AoDecidir), &j);
  g_signal_connect(j.visao, "resource-load-started", G_CALLBACK(AoCarregarRecurso), nullptr);
  guint sinalInt = g_unix_signal_add(SIGINT, AoSinal, &j);
  guint sinalTerm = g_unix_signal_add(SIGTERM, AoSinal, &j);

  AbrirPagina(j, servidor);
  gtk_widget_show_all(j.janela);
  j.memoria.ativa = true;
  gtk_main();
  j.memoria.ativa = false;
  g_source_remove(sinalInt);
  g_source_remove(sinalTerm);

  if (dialogosGtk) dialogosGtk->Encerrar();
  partida.join();
  app.shutdown();
  servidor.Parar();
  j.solturas.shutdown();
  ctx->Cancelar();
  return 0;
}

}  // namespace

}  // namespace verbeta

extern "C" __attribute__((visibility("default"))) int verbeta_executar_janela(const verbeta::OpcoesShell* opcoes,
                                                                               verbeta::ConfiguracaoApp* config,
                                                                               std::int64_t inicioNs,
                                                                               int escutaPedidos) {
  using Relogio = std::chrono::steady_clock;
  return verbeta::ExecutarJanela(*opcoes, std::move(*config), Relogio::time_point(Relogio::duration(inicioNs)),
                                 escutaPedidos);
}
