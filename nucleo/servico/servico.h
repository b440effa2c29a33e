// Servico: a sessão do núcleo, dona da pasta de dados, do arquivo de estado, das configurações e dos trabalhos.
//
// Uma por processo, aberta por NovaSessao. Travas: `mu` (a trava de estado) guarda tudo o que muda depois
// da abertura; `execucao` serializa Configurar e é tomada antes de `mu`. `mu` nunca fica presa durante a
// notificação, um processo, a rede ou outra trava. A notificação roda no fio que fez a mudança.
// Fechar() cancela o contexto da sessão e não espera; o destrutor espera as tarefas de fundo terminarem.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"
#include "nucleo/servico/acordar.h"
#include "nucleo/servico/registros.h"

namespace verbeta {

class Servico {
 public:
  using Notificacao = std::function<void(const EstadoApp&)>;

  struct Parametros {
    Ctx pai;
    std::filesystem::path dados;     // pasta de dados
    std::string pastaDocumentos;     // pasta de documentos padrão
    std::string servidor;            // endereço do serviço embutido
    bool desenvolvimento = false;
    Notificacao notificacao;         // opcional
  };

  static Resultado<std::shared_ptr<Servico>> NovaSessao(Parametros p);
  ~Servico();
  Servico(const Servico&) = delete;
  Servico& operator=(const Servico&) = delete;

  EstadoApp Estado() const;
  // Envia o estado à notificação; nunca chamada com `mu` presa.
  void emitir() const;
  Resultado<void> Configurar(const Configuracoes& nova);
  void Fechar();
  static std::string ID();

  bool Desenvolvimento() const { return dev; }
  const std::filesystem::path& Dados() const { return dados; }
  const Ctx& Contexto() const { return ctx; }

 private:
  explicit Servico(const Parametros& p);
  Resultado<void> carregarEstado();
  void recuperarInterrompidos();
  Resultado<void> persistirLocked();
  void iniciarTarefas();
  // Tarefas de fundo: o trabalhador da fila e a manutenção das limpezas remotas.
  void trabalhador();
  void manter();

  mutable std::mutex mu;
  Ctx ctx;
  std::filesystem::path dados;
  bool dev;
  Configuracoes config;                             // guardado por mu
  std::vector<RegistroTrabalho> trabalhos;          // guardado por mu
  std::map<std::string, std::string> selecionados;  // guardado por mu
  std::string token;                                // guardado por mu
  std::vector<Limpeza> limpezas;                    // guardado por mu
  std::map<std::string, Ctx> cancelamentos;         // guardado por mu
  Notificacao notificacao;
  SinalAcordar acordar;
  std::mutex execucao;
  std::vector<std::jthread> tarefas_;
};

}  // namespace verbeta
