// Servidor de roteiro dos testes do cliente: responde cada pedido com a próxima resposta da fila e guarda o que recebeu.
//
// Serve onde o teste precisa de uma sequência exata (respostas malformadas, offsets errados, corpos enormes)
// que o serviço de referência não daria. Sem roteiro, responde 418 com um corpo de erro que acusa o engano.
#pragma once

#include <httplib.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nucleo/base/contexto.h"
#include "servico-referencia/conexao.h"

namespace verbeta::teste {

struct PedidoVisto {
  std::string metodo;
  std::string caminho;
  httplib::Headers cabecalhos;
  std::string corpo;  // até 1 MiB
  std::int64_t bytesCorpo = 0;

  std::string Cabecalho(const std::string& nome) const {
    auto it = cabecalhos.find(nome);
    return it == cabecalhos.end() ? "" : it->second;
  }
  bool Tem(const std::string& nome) const { return cabecalhos.count(nome) > 0; }
};

struct RespostaRoteiro {
  int status = 200;
  std::string corpo{};
  std::vector<std::pair<std::string, std::string>> cabecalhos{};
  bool cortar = false;    // anuncia o corpo inteiro, manda metade e fecha
  bool derrubar = false;  // fecha a conexão sem responder
  std::chrono::milliseconds atraso{0};
};

inline RespostaRoteiro Json(int status, std::string corpo) { return RespostaRoteiro{.status = status, .corpo = std::move(corpo)}; }
inline RespostaRoteiro ComOffset(int status, std::string offset) {
  return RespostaRoteiro{.status = status, .cabecalhos = {{"Upload-Offset", std::move(offset)}}};
}
inline RespostaRoteiro Derrubar() { return RespostaRoteiro{.derrubar = true}; }

class ServidorRoteiro {
 public:
  ServidorRoteiro() {
    srv_.new_task_queue = [] { return new httplib::ThreadPool(8); };
    auto comCorpo = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& ler) {
      atender(req, res, &ler);
    };
    auto semCorpo = [this](const httplib::Request& req, httplib::Response& res) { atender(req, res, nullptr); };
    srv_.Get(".*", semCorpo);
    srv_.Post(".*", comCorpo);
    srv_.Patch(".*", comCorpo);
    srv_.Delete(".*", comCorpo);
    porta_ = srv_.bind_to_any_port("127.0.0.1");
    fio_ = std::jthread([this] { srv_.listen_after_bind(); });
    while (!srv_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ServidorRoteiro() {
    fim_->Cancelar();
    srv_.stop();
  }
  ServidorRoteiro(const ServidorRoteiro&) = delete;
  ServidorRoteiro& operator=(const ServidorRoteiro&) = delete;

  void Responder(std::vector<RespostaRoteiro> respostas) {
    std::lock_guard trava(mu_);
    for (auto& r : respostas) fila_.push_back(std::move(r));
  }
  std::vector<PedidoVisto> Pedidos() const {
    std::lock_guard trava(mu_);
    return pedidos_;
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(porta_); }

 private:
  void atender(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* ler) {
    PedidoVisto visto{req.method, req.path, req.headers, "", 0};
    auto guardar = [&](const char* dados, std::size_t n) {
      visto.bytesCorpo += static_cast<std::int64_t>(n);
      if (visto.corpo.size() < (1u << 20)) visto.corpo.append(dados, std::min<std::size_t>(n, (1u << 20) - visto.corpo.size()));
      return true;
    };
    // O corpo multipart só sai pelo leitor de partes: fica guardado o conteúdo delas, emendado.
    if (ler && req.is_multipart_form_data()) (*ler)([](const httplib::MultipartFormData&) { return true; }, guardar);
    if (ler && !req.is_multipart_form_data()) (*ler)(guardar);
    RespostaRoteiro r{.status = 418, .corpo = R"({"erro":{"codigo":"sem_roteiro","mensagem":"Pedido fora do roteiro."}})"};
    {
      std::lock_guard trava(mu_);
      pedidos_.push_back(visto);
      if (!fila_.empty()) {
        r = std::move(fila_.front());
        fila_.pop_front();
      }
    }
    if (r.atraso.count() > 0) fim_->Esperar(r.atraso);
    if (r.derrubar) return referencia::DerrubarConexao(req.local_port, req.remote_port);
    res.status = r.status;
    for (const auto& [nome, valor] : r.cabecalhos) res.set_header(nome, valor);
    if (r.cortar) {
      auto texto = std::make_shared<std::string>(std::move(r.corpo));
      res.set_content_provider(texto->size(), "application/json", [texto](std::size_t, std::size_t, httplib::DataSink& s) {
        s.write(texto->data(), texto->size() / 2);
        return false;
      });
    } else if (!r.corpo.empty()) {
      res.set_content(r.corpo, r.corpo.starts_with("<") ? "text/html" : "application/json");
    }
  }

  httplib::Server srv_;
  int porta_ = 0;
  Ctx fim_ = Contexto::Raiz();
  mutable std::mutex mu_;
  std::deque<RespostaRoteiro> fila_;     // guardado por mu_
  std::vector<PedidoVisto> pedidos_;     // guardado por mu_
  std::jthread fio_;
};

}  // namespace verbeta::teste
