/* O piso do início da janela para bench_shell: GTK 3 + WebKitGTK 4.1 sem nada nosso, abrindo a página do
 * endereço dado (uma página vazia que, depois de dois quadros de animação, muda o título para "pronto").
 * Escreve na saída padrão os milissegundos desde o main até esse título e fecha. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

static struct timespec inicio;

static void ao_mudar_titulo(WebKitWebView* visao, GParamSpec* propriedade, gpointer dados) {
  (void)propriedade;
  (void)dados;
  const char* titulo = webkit_web_view_get_title(visao);
  if (!titulo || strcmp(titulo, "pronto") != 0) return;
  struct timespec agora;
  clock_gettime(CLOCK_MONOTONIC, &agora);
  double ms = (double)(agora.tv_sec - inicio.tv_sec) * 1e3 + (double)(agora.tv_nsec - inicio.tv_nsec) / 1e6;
  printf("%.1f\n", ms);
  fflush(stdout);
  gtk_main_quit();
}

int main(int argc, char** argv) {
  clock_gettime(CLOCK_MONOTONIC, &inicio);
  if (argc != 2) {
    fprintf(stderr, "uso: janela_minima URL\n");
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) return 1;
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 1200, 850);
  WebKitWebView* visao = WEBKIT_WEB_VIEW(webkit_web_view_new());
  /* A janela do aplicativo roda sem aceleração de GPU; o piso também, para comparar o mesmo caminho. */
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(visao),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(janela), GTK_WIDGET(visao));
  g_signal_connect(visao, "notify::title", G_CALLBACK(ao_mudar_titulo), NULL);
  g_signal_connect(janela, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_uri(visao, argv[1]);
  gtk_widget_show_all(janela);
  gtk_main();
  return 0;
}
