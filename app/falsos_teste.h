// Anfitrião e diálogos falsos para os testes do App: registram eventos, pedidos de saída e diálogos abertos.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/anfitriao.h"
#include "app/app.h"
#include "nucleo/base/contexto.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::teste {

class DialogosFalsos : public Dialogos {
 public:
  // Respostas em ordem; esgotadas, o diálogo é cancelado.
  std::deque<Resultado<std::vector<std::string>>> respostas;
  std::vector<OpcoesDialogo> abertos;

  Resultado<std::vector<std::string>> AbrirVarios(const OpcoesDialogo& o) override { return proxima(o); }
  Resultado<std::string> AbrirUm(const OpcoesDialogo& o) override { return primeira(o); }
  Resultado<std::string> Salvar(const OpcoesDialogo& o) override { return primeira(o); }
  Resultado<std::string> EscolherPasta(const OpcoesDialogo& o) override { return primeira(o); }

 private:
  Resultado<std::vector<std::string>> proxima(const OpcoesDialogo& o) {
    std::lock_guard trava(mu_);
    abertos.push_back(o);
    if (respostas.empty()) return std::vector<std::string>{};
    auto r = respostas.front();
    respostas.pop_front();
    return r;
  }
  Resultado<std::string> primeira(const OpcoesDialogo& o) {
    auto r = proxima(o);
    if (!r) return Falha(r.error());
    return r->empty() ? std::string() : r->front();
  }
  std::mutex mu_;
};

class AnfitriaoFalso : public Anfitriao {
 public:
  struct Evento {
    std::string nome;
    std::string dados;
  };

  void Emitir(std::string_view evento, std::string dadosJson) override {
    std::lock_guard trava(mu_);
    eventos_.push_back({std::string(evento), std::move(dadosJson)});
  }
  void PedirSaida() override {
    {
      std::lock_guard trava(mu_);
      ++saidas_;
    }
    if (aoPedirSaida) aoPedirSaida();
  }
  verbeta::Dialogos& Dialogos() override { return dialogos; }

  std::vector<Evento> Eventos(std::string_view nome) {
    std::lock_guard trava(mu_);
    std::vector<Evento> r;
    for (const auto& e : eventos_)
      if (e.nome == nome) r.push_back(e);
    return r;
  }
  int Saidas() {
    std::lock_guard trava(mu_);
    return saidas_;
  }

  DialogosFalsos dialogos;
  // Roda no fio que pediu a saída, como o aviso que o shell de verdade manda ao seu laço principal.
  std::function<void()> aoPedirSaida;

 private:
  std::mutex mu_;
  std::vector<Evento> eventos_;
  int saidas_ = 0;
};

// Um App com pastas de dados e documentos temporárias e uma fila que não processa nada.
struct AppDeTeste {
  PastaTemporaria pasta;
  AnfitriaoFalso anfitriao;
  Ctx ctx = Contexto::Raiz();
  std::unique_ptr<App> app;

  explicit AppDeTeste(bool iniciar = true) {
    ConfiguracaoApp config;
    config.servidor = "https://transcricao.exemplo.com.br/v1";
    config.pastaDados = [this] { return pasta / "dados"; };
    config.pastaDocumentos = [this]() -> Resultado<std::filesystem::path> { return pasta / "Documentos"; };
    config.processador = [](Servico&, const RegistroTrabalho&, const Ctx&) {};
    Criar(std::move(config), iniciar);
  }
  AppDeTeste(ConfiguracaoApp config, bool iniciar) { Criar(std::move(config), iniciar); }
  ~AppDeTeste() {
    if (app) app->shutdown();
    app.reset();
  }

  void Criar(ConfiguracaoApp config, bool iniciar) {
    app = std::make_unique<App>(std::move(config), anfitriao, std::chrono::steady_clock::now());
    if (iniciar) app->startup(ctx);
  }
};

}  // namespace verbeta::teste
