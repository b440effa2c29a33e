// ServidorLocal: o servidor HTTP do shell em 127.0.0.1 — interface embutida, ponte, eventos e áudio.
//
// Só atende quem traz o cookie da sessão (`vbt`, recebido em GET /?t=<token>) e um Host com o próprio
// endereço; a ponte pede também o cabeçalho X-Verbeta-Token, e os pedidos de dados (ponte, eventos, áudio)
// recusam Origin alheio e Sec-Fetch-Site diferente de "same-origin". O resto recebe 403 antes de qualquer
// tratador. Cada pedido roda num fio do conjunto, várias
// chamadas ao mesmo tempo (diálogos que esperam e fluxos de eventos abertos ocupam um fio cada).
// O token só aparece nos endereços e no cookie que este servidor devolve, nunca em mensagens.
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
  // Para quem põe o cookie da sessão por conta própria (a janela, direto no WebKit): o nome e o valor do cookie,
  // e "http://127.0.0.1:<porta>/#t=<token>", que abre a interface sem o desvio por /?t=.
  static constexpr const char* kNomeCookie = "vbt";
  const std::string& ValorCookie() const { return token_; }
  std::string EnderecoDaPagina() const;

 private:
  App& app_;
  CentralEventos& eventos_;
  std::string token_;
  int porta_ = 0;
  struct ChamadasEmCurso;
  std::unique_ptr<httplib::Server> svr_;
  std::unique_ptr<ChamadasEmCurso> emCurso_;
  std::thread fio_;
};

}  // namespace verbeta
