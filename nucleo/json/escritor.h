// EscritorJson: grava JSON com as regras de valor do Verbeta, compacto ou indentado com dois espaços.
//
// Regras: UTF-8 sem BOM e sem quebra de linha final; números na forma decimal mais curta que relê o
// mesmo double (sem parte fracionária quando inteiro; expoente só abaixo de 1e-6 ou a partir de 1e21,
// como 1e-7 e 1e+21); <, > e & como \u003c, \u003e e \u0026, U+2028 e U+2029 escapados, bytes inválidos
// como U+FFFD. Quem escreve um mapa passa as chaves já ordenadas (std::map ordena por bytes).
// NaN e infinito não têm forma JSON: Terminar() devolve o erro de serialização.
//
//   EscritorJson e(true);
//   e.InicioObjeto(); e.Membro("versao"); e.Inteiro(1); e.FimObjeto();
//   auto texto = e.Terminar();
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/base/erro.h"

namespace verbeta::json {

class EscritorJson {
 public:
  explicit EscritorJson(bool indentado = false) : indentado_(indentado) {}

  void InicioObjeto();
  void FimObjeto();
  void InicioLista();
  void FimLista();
  void Membro(std::string_view nome);

  void Texto(std::string_view valor);
  void Real(double valor);
  void Inteiro(std::int64_t valor);
  void Booleano(bool valor);
  void Nulo();

  // Um mapa de textos: {} quando vazio.
  void MapaTexto(const std::map<std::string, std::string>& mapa);
  void ListaTexto(const std::vector<std::string>& lista);

  // Reserva espaço para a saída esperada, evitando cópias ao crescer em textos grandes.
  void Reservar(std::size_t bytes) { saida_.reserve(bytes); }

  // Saída em partes: passados `limite` bytes, o texto acumulado vai para `escoar` (na ordem) e o espaço é
  // reaproveitado; Terminar() devolve só o que sobrou. Depois de `escoar` responder false, nada mais vai
  // para ele (e Escoou() diz false).
  void EscoarEm(std::size_t limite, std::function<bool(std::string_view)> escoar);
  bool Escoou() const { return escoou_; }

  // O texto gravado, ou o erro de um número sem forma JSON.
  Resultado<std::string> Terminar();

 private:
  void antesDeValor();
  void novaLinha(std::size_t nivel);
  void fechar(char fim);

  bool indentado_;
  bool aposMembro_ = false;
  bool numeroInvalido_ = false;
  std::vector<std::size_t> contagens_;  // elementos já escritos em cada contêiner aberto
  std::string saida_;
  std::size_t limite_ = 0;
  std::function<bool(std::string_view)> escoar_;
  bool escoou_ = true;
};

// Acrescenta o número na forma das regras; false para NaN e infinito.
bool EscreverReal(std::string& saida, double valor);
// Acrescenta o texto entre aspas, com os escapes das regras.
void EscreverTexto(std::string& saida, std::string_view valor);

}  // namespace verbeta::json
