// Dialogos: os quatro diálogos nativos de arquivo que os métodos da ponte abrem.
//
// Cada chamada bloqueia só o fio que a fez, até o usuário fechar o diálogo. Cancelar não é erro: a resposta
// é vazia (lista vazia ou texto vazio). Implementações: a janela GTK e o roteiro de respostas dos testes.
// Thread-safe: pode ser chamado de vários fios ao mesmo tempo.
#pragma once

#include <string>
#include <vector>

#include "nucleo/base/erro.h"

namespace verbeta {

struct FiltroDialogo {
  std::string nome;                  // "Áudio e vídeo"
  std::vector<std::string> padroes;  // "*.mp3", comparados sem distinguir maiúsculas
};

struct OpcoesDialogo {
  std::string titulo;
  std::vector<FiltroDialogo> filtros;
  std::string pastaPadrao;  // vazia: a do sistema
  std::string nomePadrao;   // só no diálogo de salvar
};

class Dialogos {
 public:
  virtual ~Dialogos() = default;
  virtual Resultado<std::vector<std::string>> AbrirVarios(const OpcoesDialogo& opcoes) = 0;
  virtual Resultado<std::string> AbrirUm(const OpcoesDialogo& opcoes) = 0;
  virtual Resultado<std::string> Salvar(const OpcoesDialogo& opcoes) = 0;
  virtual Resultado<std::string> EscolherPasta(const OpcoesDialogo& opcoes) = 0;
};

}  // namespace verbeta
