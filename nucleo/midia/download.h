// Download do pacote das ferramentas: um GET simples que segue redirecionamentos, sobre o cliente HTTP do núcleo.
//
// Sem prazo próprio; cancelar o Contexto acorda a transferência na hora (curl_multi_wakeup). Roda no fio
// de quem chama; as funções são chamadas nesse fio. Erros:
// - sem resposta (rede, cancelamento antes da resposta): "Não foi possível baixar o preparador de áudio.
//   Confira sua conexão."
// - resposta final diferente de 200 (206, 302 sem destino, redirecionamentos demais): "Download do
//   preparador indisponível. Tente novamente."
// - falha ao receber o corpo: o erro da biblioteca; cancelamento durante o corpo: o do cancelamento;
// - falha de uma das funções: o erro dela.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"

namespace verbeta {

// Com a resposta final 200, chama `aoIniciar` uma vez (antes de qualquer bloco, também com corpo vazio) e
// `aoBloco` a cada bloco do corpo; lê no máximo `limite` bytes do corpo e para ali sem erro.
Resultado<void> BaixarArquivo(const Ctx& ctx, const std::string& endereco, std::int64_t limite,
                              const std::function<Resultado<void>()>& aoIniciar,
                              const std::function<Resultado<void>(std::string_view)>& aoBloco);

}  // namespace verbeta
