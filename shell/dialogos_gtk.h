// DialogosGtk: os diálogos de arquivo do GTK, abertos no laço principal enquanto o fio que chamou espera.
//
// Cada chamada agenda o diálogo no contexto principal do GLib (g_main_context_invoke) e espera a
// resposta; qualquer resposta que não seja "aceitar" é cancelamento. Depois de Encerrar() (o laço
// principal acabou), os diálogos pendentes e os novos respondem como cancelados. Os filtros comparam
// sem distinguir maiúsculas, como no Windows.
#pragma once

#include <memory>
#include <mutex>
#include <set>

#include "app/dialogos.h"

typedef struct _GtkWindow GtkWindow;

namespace verbeta {

class DialogosGtk : public Dialogos {
 public:
  explicit DialogosGtk(GtkWindow* janela) : janela_(janela) {}

  Resultado<std::vector<std::string>> AbrirVarios(const OpcoesDialogo& opcoes) override;
  Resultado<std::string> AbrirUm(const OpcoesDialogo& opcoes) override;
  Resultado<std::string> Salvar(const OpcoesDialogo& opcoes) override;
  Resultado<std::string> EscolherPasta(const OpcoesDialogo& opcoes) override;
  void Encerrar();

  struct Pedido;

 private:
  std::vector<std::string> abrir(int acao, bool varios, const OpcoesDialogo& opcoes);

  GtkWindow* janela_;
  std::mutex mu_;
  std::set<std::shared_ptr<Pedido>> pendentes_;  // guardado por mu_
  bool encerrado_ = false;                        // guardado por mu_
};

}  // namespace verbeta
