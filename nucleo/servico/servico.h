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
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"
#include "nucleo/documento/repositorio.h"
#include "nucleo/servico/acordar.h"
#include "nucleo/servico/picos_gravacoes.h"
#include "nucleo/servico/registros.h"

namespace verbeta {

class Servico {
 public:
  using Notificacao = std::function<void(const EstadoApp&)>;
  // Roda um trabalho reservado até o fim; o padrão é o pipeline. Os testes da fila trocam por outro.
  using Processador = std::function<void(Servico&, const RegistroTrabalho&, const Ctx&)>;
  using Mudanca = std::function<void(RegistroTrabalho&)>;

  struct Parametros {
    Ctx pai;
    std::filesystem::path dados;     // pasta de dados
    std::string pastaDocumentos;     // pasta de documentos padrão
    std::string servidor;            // endereço do serviço embutido
    bool desenvolvimento = false;
    Notificacao notificacao;         // opcional
    Processador processador;         // opcional: vazio usa o pipeline
    std::string token;               // token de acesso ao serviço; nunca gravado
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

  // Fila de trabalhos.
  Resultado<std::vector<ArquivoSelecionado>> Selecionar(const std::vector<std::string>& caminhos);
  Resultado<void> Iniciar(const std::vector<std::string>& ids, const NovoTrabalho& novo);
  Resultado<void> Cancelar(const std::string& id);
  Resultado<void> Repetir(const std::string& id);
  // Aplica uma mudança ao trabalho sob a trava, persiste se pedido e notifica (também sem trabalho com o id).
  void alterar(const std::string& id, const Mudanca& mudanca, bool persistir);

  // Documentos dos trabalhos: na pasta do trabalho que o gerou, ou na pasta atual.
  Resultado<DocumentoComOrigem> Abrir(const std::string& documentoId);
  std::string CaminhoDocumento(const std::string& documentoId);

  // Os picos da forma de onda das gravações, guardados em "picos" na pasta de dados.
  PicosGravacoes& Picos() { return *picos_; }

  bool Desenvolvimento() const { return dev; }
  const std::filesystem::path& Dados() const { return dados; }
  const Ctx& Contexto() const { return ctx; }

 private:
  explicit Servico(const Parametros& p);
  Resultado<void> carregarEstado();
  void recuperarInterrompidos();
  // Apaga o que um fechamento abrupto deixou para trás (sobras.h), antes de as tarefas começarem.
  void removerSobras(std::filesystem::file_time_type inicio) const;
  Resultado<void> persistirLocked();
  void iniciarTarefas();
  struct Reserva {
    RegistroTrabalho trabalho;
    Ctx ctx;
  };
  std::optional<Reserva> reservarProximo();
  std::filesystem::path pastaDoDocumentoLocked(const std::string& documentoId) const;
  // O token só vai ao serviço para o qual foi obtido: o das configurações atuais.
  std::string tokenParaLocked(const std::string& servidor) const;

  // Pipeline de um trabalho (pipeline.cpp).
  void processar(const RegistroTrabalho& trabalho, const Ctx& ctxTrabalho);
  Resultado<void> etapas(RegistroTrabalho& t, const Ctx& job, const Configuracoes& cfg, const std::string& tokenJob);
  Resultado<void> preparar(RegistroTrabalho& t, const Ctx& job, const Configuracoes& cfg);
  Resultado<void> enviar(RegistroTrabalho& t, const Ctx& job, const std::string& tokenJob);
  void reportar(const std::string& id, const Ctx& job, const std::string& estado, const std::string& mensagem,
                double fracao, std::optional<double> estimativa = std::nullopt);
  Resultado<void> checkpoint(const RegistroTrabalho& t);
  Resultado<void> salvarResultado(const RegistroTrabalho& t, const Documento& documento, const Ctx& job);
  // Tira da lista a limpeza do trabalho, gravada junto com o "pronto", depois da exclusão remota.
  void concluirLimpeza(const RegistroTrabalho& t);
  // Tarefas de fundo: o trabalhador da fila e a manutenção das limpezas remotas.
  void trabalhador();
  void manter();
  // O ffmpeg dos picos: o das configurações no modo de desenvolvimento; fora dele, o já instalado (os picos nunca
  // baixam nem instalam: isso é do trabalho, um por vez) ou, sem pacote fixado, o do sistema.
  Resultado<std::filesystem::path> ffmpegDosPicos(const Ctx& ctx);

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
  Processador processador_;
  SinalAcordar acordar;
  std::mutex execucao;
  std::vector<std::jthread> tarefas_;
  // Por último: é destruído primeiro, e o fio dele ainda lê `config`.
  std::unique_ptr<PicosGravacoes> picos_;
};

}  // namespace verbeta
