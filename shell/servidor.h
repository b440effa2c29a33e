// ServidorLocal: o servidor HTTP do shell em 127.0.0.1 — interface embutida, ponte, eventos e áudio.
//
// Dois segredos aleatórios: o token, que abre a interface e vai em cada chamada da ponte, e a sessão, o valor
// do cookie `vbt` que GET /?t=<token> põe. O cookie vale para todas as portas do computador (qualquer outro
// servidor local que o navegador visite o recebe), por isso ele nunca é o token e nunca basta para a ponte.
// Só atende quem traz o cookie e um Host com o próprio endereço; a ponte pede também o token no cabeçalho
// X-Verbeta-Token, e os eventos, no mesmo cabeçalho ou em ?t=; os pedidos de dados (ponte, eventos, áudio)
// recusam Origin alheio e Sec-Fetch-Site diferente de "same-origin". O resto recebe 403 antes de qualquer
// tratador. Cada pedido roda num fio do conjunto, várias chamadas ao mesmo tempo (diálogos que esperam e
// fluxos de eventos abertos ocupam um fio cada). Nenhum dos dois segredos aparece em mensagens ou registros.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "nucleo/base/erro.h"

namespace httplib {
class Server;
}

namespace verbeta {

class App;
class CentralEventos;

class ServidorLocal {
 public:
  ServidorLocal(App& app, CentralEventos& eventos);
  ~ServidorLocal();
  ServidorLocal(const ServidorLocal&) = delete;
  ServidorLocal& operator=(const ServidorLocal&) = delete;

  // Escuta em 127.0.0.1:porta (0 = uma porta livre) e atende num fio próprio.
  Resultado<void> Iniciar(int porta);
  // Fecha os fluxos de eventos e para de atender; deixa terminar as respostas da ponte já começadas (a de
  // ConfirmarFechamento, por exemplo) e espera os fios terminarem.
  void Parar();

  int Porta() const { return porta_; }
  // "http://127.0.0.1:<porta>/?t=<token>": o endereço que abre a interface.
  std::string Endereco() const;
  // "http://127.0.0.1:<porta>": a origem da página; o Origin que os pedidos de dados podem trazer.
  std::string Origem() const;
  // Para quem põe o cookie da sessão por conta própria (a janela, direto no WebKit): o nome e o valor do cookie
  // (a sessão, nunca o token), e "http://127.0.0.1:<porta>/#t=<token>", que abre a interface sem o desvio por /?t=.
  static constexpr const char* kNomeCookie = "vbt";
  const std::string& ValorCookie() const { return sessao_; }
  std::string EnderecoDaPagina() const;

 private:
  App& app_;
  CentralEventos& eventos_;
  std::string token_;
  std::string sessao_;  // o valor do cookie; diferente do token
  int porta_ = 0;
  struct ChamadasEmCurso;
  std::unique_ptr<httplib::Server> svr_;
  std::unique_ptr<ChamadasEmCurso> emCurso_;
  std::thread fio_;
};

}  // namespace verbeta
