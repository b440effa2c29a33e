// EscritorMultipart: escreve um corpo multipart/form-data (RFC 7578) em blocos, sem guardá-lo na memória.
//
//   EscritorMultipart m(EscritorMultipart::NovaFronteira(), destino);
//   m.Campo("opcoes", json);
//   m.Arquivo("audio", "audio.ogg", "audio/ogg");
//   m.Escrever(bloco); ...
//   m.Fechar();
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "nucleo/base/erro.h"

namespace verbeta {

class EscritorMultipart {
 public:
  using Destino = std::function<Resultado<void>(std::string_view)>;

  EscritorMultipart(std::string fronteira, Destino destino);

  // 64 dígitos hexadecimais da fonte aleatória segura.
  static std::string NovaFronteira();
  std::string TipoConteudo() const { return "multipart/form-data; boundary=" + fronteira_; }

  // Um campo de texto completo.
  Resultado<void> Campo(std::string_view nome, std::string_view valor);
  // Abre a parte de um arquivo; o conteúdo vem pelos Escrever seguintes.
  Resultado<void> Arquivo(std::string_view nome, std::string_view nomeArquivo, std::string_view tipo);
  Resultado<void> Escrever(std::string_view dados) { return destino_(dados); }
  // Escreve a fronteira final.
  Resultado<void> Fechar();

 private:
  Resultado<void> abrirParte(const std::string& cabecalhos);

  std::string fronteira_;
  Destino destino_;
  bool primeira_ = true;
};

}  // namespace verbeta
