// Leitura de JSON com as regras do Verbeta, direto do arquivo aberto e sem árvore intermediária.
//
// Regras: só o primeiro valor JSON é lido (o que vem depois é ignorado); nomes de membros casam sem
// distinguir maiúsculas; membros desconhecidos são ignorados; membro ausente ou null deixa o campo vazio;
// valor de tipo errado é erro de decodificação; bytes UTF-8 inválidos nos textos viram U+FFFD; aninhamento
// além de kProfundidadeMaxima é erro (a leitura não usa recursão, qualquer que seja o texto).
//
// Cada valor do JSON é entregue a um Destino, que diz onde ele vai parar: um campo escalar, um objeto
// (uma função que, para cada nome de membro, devolve o Destino do valor) ou uma lista (uma função que
// acrescenta um elemento e devolve o Destino dele).
//
//   Resultado<void> r = LerJson(texto, Destino::Objeto([&](std::string_view nome) {
//     if (MesmoNome(nome, "versao")) return Destino::Inteiro(doc.Versao);
//     return Destino::Ignorar();
//   }));
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/base/erro.h"

namespace verbeta::json {

// Compara nomes de membros sem distinguir maiúsculas de minúsculas (ASCII).
bool MesmoNome(std::string_view recebido, std::string_view esperado);

class Destino {
 public:
  enum class Forma { Ignorar, Texto, Real, RealOpcional, Inteiro, InteiroOpcional, Booleano, Objeto, Lista };
  using FnMembro = std::function<Destino(std::string_view nome)>;
  using FnElemento = std::function<Destino()>;
  using FnAcao = std::function<void()>;

  static Destino Ignorar() { return Destino(Forma::Ignorar); }
  static Destino Texto(std::string& campo) { return Destino(Forma::Texto, &campo); }
  static Destino Real(double& campo) { return Destino(Forma::Real, &campo); }
  static Destino Real(std::optional<double>& campo) { return Destino(Forma::RealOpcional, &campo); }
  static Destino Inteiro(std::int64_t& campo) { return Destino(Forma::Inteiro, &campo); }
  static Destino Inteiro(std::optional<std::int64_t>& campo) { return Destino(Forma::InteiroOpcional, &campo); }
  static Destino Booleano(bool& campo) { return Destino(Forma::Booleano, &campo); }
  // Um objeto; `aoNulo` roda quando o valor é null.
  static Destino Objeto(FnMembro membro, FnAcao aoNulo = {});
  // Uma lista; `aoIniciar` roda no '[' (para esvaziar o contêiner), `aoNulo` quando o valor é null.
  static Destino Lista(FnElemento elemento, FnAcao aoIniciar = {}, FnAcao aoNulo = {});
  // Elementos posicionais: o i-ésimo valor vai para destinos[i]; os que sobram são ignorados.
  static Destino Sequencia(std::vector<Destino> destinos);

  // Lista de registros: cada elemento é acrescentado ao vetor e lido por `destinoDe(elemento)`.
  template <class T, class F>
  static Destino ListaDe(std::vector<T>& vetor, F destinoDe) {
    return Lista([&vetor, destinoDe] { return destinoDe(vetor.emplace_back()); }, [&vetor] { vetor.clear(); });
  }
  // Lista que pode estar ausente: null a deixa ausente; [] a deixa presente e vazia.
  template <class T, class F>
  static Destino ListaDe(std::optional<std::vector<T>>& vetor, F destinoDe) {
    return Lista([&vetor, destinoDe] { return destinoDe(vetor->emplace_back()); }, [&vetor] { vetor.emplace(); },
                 [&vetor] { vetor.reset(); });
  }
  static Destino ListaTexto(std::vector<std::string>& vetor);
  static Destino ListaTexto(std::optional<std::vector<std::string>>& vetor);
  static Destino MapaTexto(std::map<std::string, std::string>& mapa);
  static Destino MapaTexto(std::optional<std::map<std::string, std::string>>& mapa);

  Forma forma() const { return forma_; }

 private:
  friend class Decodificador;
  explicit Destino(Forma forma, void* campo = nullptr) : forma_(forma), campo_(campo) {}

  Forma forma_;
  void* campo_;
  FnMembro membro_;
  FnElemento elemento_;
  FnAcao aoIniciar_;
  FnAcao aoNulo_;
};

// Maior profundidade de listas e objetos aceita, contando os valores ignorados; além dela a leitura falha.
inline constexpr std::size_t kProfundidadeMaxima = 512;

// Quanto do texto é lido: só o primeiro valor (o resto é ignorado), ou o texto inteiro como um único valor
// (texto depois dele, fora espaços, é erro).
enum class Extensao { PrimeiroValor, ValorUnico };

// Valor de tipo errado: erro da leitura inteira, ou pulado como um membro desconhecido (o resto é lido).
enum class TiposErrados { Falham, Ignorados };

// Decodifica o primeiro valor JSON do texto (ou o texto inteiro, com ValorUnico). A sintaxe e o limite de
// aninhamento valem nos dois modos de TiposErrados.
Resultado<void> LerJson(std::string_view texto, Destino destino, Extensao extensao = Extensao::PrimeiroValor,
                        TiposErrados tipos = TiposErrados::Falham);
// Decodifica o primeiro valor JSON lido do descritor aberto, em blocos; uma falha de leitura vence a de sintaxe.
Resultado<void> LerJson(int fd, Destino destino);

}  // namespace verbeta::json
