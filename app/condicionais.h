// Datas HTTP e a avaliação dos cabeçalhos condicionais de um arquivo estático sem entity tag.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace verbeta {

// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string DataHttp(std::time_t quando);
// Lê as três formas de data do HTTP (IMF-fixdate, RFC 850 e asctime); nullopt quando não é data.
std::optional<std::time_t> LerDataHttp(std::string_view texto);

enum class Condicao {
  Servir,             // segue com a resposta normal
  NaoModificado,      // 304
  PreCondicaoFalhou,  // 412
};

// Avalia If-Match, If-Unmodified-Since, If-None-Match e If-Modified-Since nessa ordem, para um recurso
// sem entity tag e modificado em `modificado` (segundos). `cabecalho` devolve o valor ou vazio.
Condicao AvaliarCondicoes(std::string_view metodo, const std::function<std::string(std::string_view)>& cabecalho,
                          std::time_t modificado);

// If-Range de um HEAD: sem entity tag, só uma data igual à de modificação mantém a faixa.
bool IfRangeValido(std::string_view valor, std::time_t modificado);

}  // namespace verbeta
