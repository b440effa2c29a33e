// Partes internas do serviço de referência, compartilhadas pelos arquivos das rotas.
#pragma once

#include <httplib.h>

#include <mutex>
#include <optional>
#include <thread>

#include "nucleo/base/contexto.h"
#include "servico-referencia/armazem.h"
#include "servico-referencia/executor.h"
#include "servico-referencia/servico.h"

namespace verbeta::referencia {

// Lê o corpo inteiro quando cabe em `limite` (o resto é descartado); false quando passa dele, a leitura falha
// ou o corpo é multipart (que nenhuma rota de JSON aceita).
bool LerCorpo(const httplib::Request& req, const httplib::ContentReader& ler, std::string& corpo, std::size_t limite);
// Se o pedido traz o token exigido (sempre, quando não há token).
bool TokenAceito(const ConfigServico& config, const httplib::Request& req);
// O corpo de erro do serviço: {"erro":{"codigo":...,"mensagem":...}}.
std::string CorpoErro(const std::string& codigo, const std::string& mensagem);

class ServicoReferencia::Impl {
 public:
  // O registro de um pedido em atendimento; entra na lista de pedidos quando o atendimento acaba.
  class Atendimento {
   public:
    Atendimento(Impl& impl, const httplib::Request& req, httplib::Response& res, std::string rota);
    ~Atendimento();
    Atendimento(const Atendimento&) = delete;
    Atendimento& operator=(const Atendimento&) = delete;

    // Token, falhas de status, lentidão e queda imediata; false quando o pedido já foi respondido.
    bool Preparar(const httplib::ContentReader* ler);
    // Lê e descarta o resto do corpo, para responder sem deixar bytes na conexão.
    void Descartar(const httplib::ContentReader* ler);
    void Derrubar();
    void Erro(int status, const std::string& codigo, const std::string& mensagem);
    void Erro(const Recusa& r) { Erro(r.status, r.codigo, r.mensagem); }
    // Resposta de sucesso em JSON, com as falhas vazio, html e cortado aplicadas.
    void Json(int status, std::string corpo);
    // Resposta de sucesso com "Upload-Offset" (vazio: sem ele).
    void Offset(int status, std::int64_t offset);

    PedidoRecebido registro;
    std::optional<RegraFalha> falha;  // a regra consumida por este pedido, se houver

   private:
    Impl& impl_;
    const httplib::Request& req_;
    httplib::Response& res_;
    bool registrado_ = false;
  };

  explicit Impl(ConfigServico c) : config(std::move(c)) {}
  // Sem Parar (um Iniciar que falhou no meio): para o executor e apaga a pasta temporária.
  ~Impl();
  void RegistrarRotas();
  void RotasEnvio();
  void RotasTrabalho();
  void RotasControle();
  std::string Caminho(const char* padrao) const { return config.prefixo + padrao; }
  // Os métodos aceitos num caminho conhecido ("POST, DELETE"), ou nada para um caminho desconhecido.
  std::optional<std::string> MetodosDaRota(const std::string& caminho) const;

  ConfigServico config;
  std::filesystem::path pastaTemporaria;  // criada por Iniciar quando a pasta não foi dada
  int travaPasta = -1;                    // o arquivo travado da pasta: um serviço por pasta
  std::unique_ptr<Executor> executor;
  std::unique_ptr<Armazem> armazem;
  Falhas falhas;
  httplib::Server srv;
  int porta = 0;
  Ctx parando = Contexto::Raiz();  // acorda as esperas das falhas "lento" ao parar
  std::jthread fio;

  mutable std::mutex muPedidos;
  std::vector<PedidoRecebido> pedidos;  // guardado por muPedidos
};

}  // namespace verbeta::referencia
