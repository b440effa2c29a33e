// DialogosRoteiro: diálogos respondidos por um arquivo (--respostas-dialogos), para execuções automáticas.
//
// O arquivo é uma lista JSON consumida em ordem, um elemento por diálogo aberto: uma lista de caminhos
// (abrir vários), um caminho (abrir um, salvar, pasta) ou null (cancelado). Esgotada a lista, todo
// diálogo responde como cancelado. Thread-safe.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogos.h"

namespace verbeta {

class DialogosRoteiro : public Dialogos {
 public:
  // Lê o arquivo inteiro; erro quando não é uma lista com esses elementos.
  static Resultado<std::unique_ptr<DialogosRoteiro>> Ler(const std::filesystem::path& arquivo);
  static Resultado<std::unique_ptr<DialogosRoteiro>> DeTexto(std::string_view json);

  Resultado<std::vector<std::string>> AbrirVarios(const OpcoesDialogo& opcoes) override;
  Resultado<std::string> AbrirUm(const OpcoesDialogo& opcoes) override;
  Resultado<std::string> Salvar(const OpcoesDialogo& opcoes) override;
  Resultado<std::string> EscolherPasta(const OpcoesDialogo& opcoes) override;

  // Títulos dos diálogos abertos até agora, em ordem (para os testes).
  std::vector<std::string> Abertos() const;

 private:
  using Resposta = std::vector<std::string>;  // vazia = cancelado
  Resposta proxima(const OpcoesDialogo& opcoes);

  mutable std::mutex mu_;
  std::deque<Resposta> respostas_;     // guardado por mu_
  std::vector<std::string> abertos_;  // guardado por mu_
};

// Diálogos de quem não tem janela nem roteiro: respondem com uma explicação.
class DialogosIndisponiveis : public Dialogos {
 public:
  Resultado<std::vector<std::string>> AbrirVarios(const OpcoesDialogo&) override { return Falha(kTexto); }
  Resultado<std::string> AbrirUm(const OpcoesDialogo&) override { return Falha(kTexto); }
  Resultado<std::string> Salvar(const OpcoesDialogo&) override { return Falha(kTexto); }
  Resultado<std::string> EscolherPasta(const OpcoesDialogo&) override { return Falha(kTexto); }

 private:
  static constexpr const char* kTexto =
      "Não há janela para mostrar o diálogo: abra o Verbeta com uma tela ou use --respostas-dialogos.";
};

}  // namespace verbeta
