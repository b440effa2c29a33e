// Cliente: o cliente HTTPS do serviço de transcrição (pedidos, envio retomável, envio único, acompanhamento).
//
// Um valor imutável, copiado à vontade: cada chamada faz seus próprios pedidos e não guarda estado, então
// o fio de trabalhos e o de manutenção usam clientes ao mesmo tempo sem travas. Cada chamada bloqueia
// quem chama; o cancelamento do Contexto, vindo de outro fio, a termina na hora, também numa pausa.
// Nenhum redirecionamento é seguido: o token só vai ao endereço do próprio serviço.
//
// Erros: os do serviço são ErroAPI (Erro do tipo Servico, com codigo e status); falta de resposta,
// resposta interrompida e as conferências do cliente são mensagens simples; o cancelamento pedido por
// quem chama volta como o erro de cancelamento; erros de arquivo e dos callbacks passam sem mudança.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/api/erro_api.h"
#include "nucleo/api/opcoes.h"
#include "nucleo/api/trabalho.h"
#include "nucleo/base/contexto.h"
#include "nucleo/base/http.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"

namespace verbeta {

namespace limites {
inline constexpr std::int64_t kCorpoResposta = 64 * 1024 * 1024;
inline constexpr std::int64_t kCorpoErro = 64 * 1024;
inline constexpr std::int64_t kParte = 4 * 1024 * 1024;
inline constexpr std::int64_t kArquivoRetomavel = 300 * 1024 * 1024;
inline constexpr std::int64_t kArquivoUnico = 200 * 1024 * 1024;
inline constexpr std::chrono::minutes kPrazoPedido{30};
inline constexpr std::chrono::seconds kPrazoJSON{20};
inline constexpr std::chrono::seconds kPrazoParte{60};
}  // namespace limites

// Espera a duração ou até o cancelamento, o que vier primeiro; no segundo caso, o erro do cancelamento.
Resultado<void> pausa(const Ctx& ctx, std::chrono::milliseconds duracao);

// O texto codificado como um segmento de caminho de URL (tudo fora de A-Z a-z 0-9 - . _ ~ vira %XX).
std::string SegmentoUrl(std::string_view texto);

class Cliente {
 public:
  using FnPausa = std::function<Resultado<void>(const Ctx&, std::chrono::milliseconds)>;
  // Escreve o registro de entrada de uma chamada JSON.
  using Entrada = std::function<void(json::EscritorJson&)>;
  // Zera o registro de saída e devolve onde o JSON da resposta vai parar; chamada a cada leitura.
  using Saida = std::function<json::Destino()>;
  using FnPersistir = std::function<Resultado<void>(const std::string& id, std::int64_t offset, std::int64_t bytes)>;
  using FnProgresso = std::function<void(double fracao)>;
  using FnStatus = std::function<void(const Trabalho&)>;

  // O corpo de um pedido: nenhum, um texto (enviado com Content-Length) ou um leitor (em blocos).
  struct Corpo {
    std::optional<std::string_view> texto{};
    LeitorCorpo leitor{};
  };

  // `base` pode ter um prefixo de caminho; as barras do fim são ignoradas.
  Cliente(std::string base, std::string token);

  // Pontos de troca para testes: como pausar (pausas registradas sem esperar) e o intervalo do acompanhamento.
  // Mudados só antes de o cliente ser usado ou copiado para outro fio.
  FnPausa pausar = pausa;
  std::chrono::milliseconds intervalo{3000};

  // Um pedido. Sem `saida`, o corpo de uma resposta 2xx não é lido.
  Resultado<void> pedido(const Ctx& ctx, std::string_view metodo, std::string_view caminho, const Corpo& corpo,
                         std::string_view tipo, std::string_view chave, const Saida& saida) const;

  // Uma chamada JSON: até 3 tentativas (POST nunca se repete) dentro de 20 segundos ao todo.
  Resultado<void> JSON(const Ctx& ctx, std::string_view metodo, std::string_view caminho, const Entrada& entrada,
                       const Saida& saida) const;

  // Um HEAD ou PATCH do envio retomável: o offset do cabeçalho "Upload-Offset" da resposta.
  Resultado<std::int64_t> offset(const Ctx& ctx, std::string_view metodo, std::string_view caminho,
                                 std::int64_t deslocamento, std::string_view parte) const;

  // O envio retomável inteiro: o identificador do trabalho remoto. `persistir` recebe cada id novo e cada
  // offset confirmado; `progresso` (opcional) a fração confirmada. Ambos no fio de quem chama.
  Resultado<std::string> EnviarRetomavel(const Ctx& ctx, const FnPersistir& persistir,
                                         const std::filesystem::path& arquivo, const Opcoes& opcoes,
                                         UploadPersistido persistido, const FnProgresso& progresso) const;

  // O envio num só pedido multipart: o identificador do trabalho remoto. `progresso` é chamado no fio
  // que escreve o corpo, não no de quem chama.
  Resultado<std::string> Enviar(const Ctx& ctx, const FnProgresso& progresso, const std::filesystem::path& arquivo,
                                const Opcoes& opcoes, std::string_view chave) const;

  // Consulta o trabalho até ele ficar pronto (com resultado) ou falhar; `status` recebe cada estado lido.
  Resultado<Trabalho> Acompanhar(const Ctx& ctx, const FnStatus& status, std::string_view id) const;

  // Apaga o trabalho remoto; um 404 (já apagado) é sucesso.
  Resultado<void> Apagar(const Ctx& ctx, std::string_view id) const;

  const std::string& base() const { return base_; }

 private:
  Resultado<std::string> enviarUmaVez(const Ctx& ctx, const FnProgresso& progresso,
                                      const std::filesystem::path& arquivo, std::int64_t tamanho,
                                      const std::string& opcoes, std::string_view chave) const;

  std::string base_;   // sem barras no fim
  std::string token_;
};

}  // namespace verbeta
