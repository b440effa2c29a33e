// O endpoint de controle do serviço de referência: regras de falha em tempo de execução e a lista de pedidos.
#include "nucleo/json/escritor.h"
#include "servico-referencia/servico_impl.h"

namespace verbeta::referencia {

using Impl = ServicoReferencia::Impl;

// Registers the three control routes without the path prefix. They check only the token and never
// create an Atendimento, so they neither show up in the request list nor consume fault rules.
void Impl::RotasControle() {
  srv.Post("/_controle/falhas",
           [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& ler) {
             std::string corpo;
             // The body is read before the token check, so it is drained even when the answer is
             // 401. A false result means the body passed 64 KiB, the read failed, or the body was
             // multipart (LerCorpo always returns false for multipart), and each of these gets
             // 413.
             bool lido = LerCorpo(req, ler, corpo, 64 * 1024);
             if (!TokenAceito(config, req)) {
               res.status = 401;
               return;
             }
             if (!lido) {
               res.status = 413;
               return;
             }
             std::vector<RegraFalha> novas;
             // Every line is parsed before any rule is added, so one bad line leaves the current
             // rules untouched.
             std::size_t i = 0;
             while (i < corpo.size()) {
               // The last line may have no newline; find then gives npos and min clamps it to the
               // size. For "a\nb": fim=1 gives "a" and i=2, then fim=3 gives "b" and i=4 ends the
               // loop.
               std::size_t fim = std::min(corpo.find('\n', i), corpo.size());
               std::string linha = corpo.substr(i, fim - i);
               i = fim + 1;
               while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' ')) linha.pop_back();
               if (linha.empty()) continue;
               auto regra = LerRegraFalha(linha);
               if (!regra) {
                 res.status = 400;
                 return res.set_content(CorpoErro("regra_invalida", regra.error().texto()), "application/json");
               }
               novas.push_back(*regra);
             }
             // New rules are appended to the existing ones; only DELETE removes rules.
             for (auto& r : novas) falhas.Acrescentar(std::move(r));
             res.status = 204;
           });
  srv.Delete("/_controle/falhas",
             [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& ler) {
               std::string corpo;
               // A limit of 0 only drains the body; its content and the result are ignored.
               LerCorpo(req, ler, corpo, 0);
               if (!TokenAceito(config, req)) {
                 res.status = 401;
                 return;
               }
               falhas.Limpar();
               res.status = 204;
             });
  srv.Get("/_controle/pedidos", [this](const httplib::Request& req, httplib::Response& res) {
    if (!TokenAceito(config, req)) {
      res.status = 401;
      return;
    }
    json::EscritorJson e;
    e.InicioLista();
    // The lock is held while serializing, so a finishing request waits to append its record and
    // the output is a consistent snapshot in arrival order.
    std::lock_guard trava(muPedidos);
    for (const auto& p : pedidos) {
      e.InicioObjeto();
      e.Membro("metodo"), e.Texto(p.metodo);
      e.Membro("caminho"), e.Texto(p.caminho);
      e.Membro("rota"), e.Texto(p.rota);
      e.Membro("cabecalhos"), e.MapaTexto(p.cabecalhos);
      e.Membro("partes"), e.ListaTexto(p.partes);
      e.Membro("bytesCorpo"), e.Inteiro(p.bytesCorpo);
      e.Membro("status"), e.Inteiro(p.status);
      e.FimObjeto();
    }
    e.FimLista();
    // If the writer fails, an empty JSON array is sent.
    res.set_content(e.Terminar().value_or("[]"), "application/json");
  });
}

}  // namespace verbeta::referencia
