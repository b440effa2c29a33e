// A meta de memória da visão web: baixa com a janela inativa, normal com ela ativa.
//
// `interfaceMemoria` é a interface da meta de memória que o runtime da visão web pode oferecer ou não;
// o WebKitGTK não oferece nenhuma, então na janela do Linux a operação não faz nada. Os testes usam um
// runtime falso. Chamado no fio principal da janela.
#pragma once

#include <cstdint>
#include <memory>

namespace verbeta {

class interfaceMemoria {
 public:
  virtual ~interfaceMemoria() = default;
  // 1 = baixa, 0 = normal; devolve o código de resultado do runtime (0 = sucesso).
  virtual std::uint32_t DefinirNivel(int nivel) = 0;
};

class VisaoWeb {
 public:
  virtual ~VisaoWeb() = default;
  // false antes de a visão web existir e enquanto ela é desmontada.
  virtual bool Ativa() const = 0;
  // nullptr quando o runtime não oferece a interface; ela é solta quando o ponteiro sai de escopo.
  virtual std::unique_ptr<interfaceMemoria> PedirInterfaceMemoria() = 0;
};

// Pede a meta baixa ou normal; com VBT_MEMORIA_LOG não vazia, acrescenta "baixo=<bool> hresult=<código>"
// a esse arquivo (criado 0600). Sem a interface nada acontece e nada é registrado.
void DefinirMemoriaBaixa(VisaoWeb& visao, bool baixo);

}  // namespace verbeta
