// Processo: roda um programa direto (sem shell), com saída e erro em canos, num grupo de processos próprio.
//
// Contrato:
// - O programa recebe exatamente a lista de argumentos (argv[0] é o próprio caminho); a entrada é /dev/null.
// - Cancelar o Contexto mata o grupo inteiro na hora (SIGKILL) e faz a leitura em curso devolver o erro
//   do cancelamento, mesmo que algum neto ainda segure os canos.
// - O processo é sempre colhido: Esperar() o colhe; o destrutor mata e colhe o que ainda estiver vivo.
// - Se o aplicativo for morto (ou o fio que iniciou o programa terminar), o programa recebe SIGKILL: ele é
//   iniciado pelo lançador verbeta-filho, que fica ao lado do executável (sem ele, roda direto). O fio que
//   chama Iniciar deve, portanto, viver até o programa terminar, como já é o caso de quem o espera.
// - Todo descritor aberto aqui nasce com O_CLOEXEC, para não vazar para programas iniciados por outros fios.
// - O erro padrão é lido junto com a saída (o programa nunca para com um cano cheio) e guardado até 64 KiB.
// Um Processo é usado por um só fio; o cancelamento pode vir de qualquer fio.
//
//   auto p = Processo::Criar();                       // os canos; a falha é do sistema
//   if (!p) return Falha(p.error());
//   if (!p->Iniciar(ctx, programa, {"-v", "error", caminho})) return Falha("...");
//   while (auto linha = p->LerLinha()) { if (!*linha) break; usar(**linha); }
//   auto fim = p->Esperar();
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"

namespace verbeta {

class Processo {
 public:
  // Maior linha entregue por LerLinha; o que passar disso na mesma linha é descartado.
  static constexpr std::size_t kMaxLinha = 64 * 1024;
  static constexpr std::size_t kMaxErros = 64 * 1024;

  struct Fim {
    int codigo = -1;  // código de saída; -1 quando morto por sinal
    int sinal = 0;    // o sinal que o matou, ou 0
    bool Sucesso() const { return sinal == 0 && codigo == 0; }
  };

  // Cria os canos de saída e de erro; ainda não inicia nada.
  static Resultado<Processo> Criar();

  Processo(Processo&&) noexcept;
  Processo& operator=(Processo&&) noexcept;
  ~Processo();

  // Inicia o programa (caminho, ou nome procurado no PATH quando não tem "/"). Só uma vez por objeto.
  Resultado<void> Iniciar(const Ctx& ctx, const std::filesystem::path& programa,
                          const std::vector<std::string>& argumentos);

  // A próxima linha da saída, sem o "\n" (nem o "\r" antes dele); nullopt no fim da saída.
  // A vista vale até a próxima chamada. Erro: falha de leitura ou cancelamento.
  Resultado<std::optional<std::string_view>> LerLinha();

  // Toda a saída que resta, até `limite` bytes (o excesso é lido e descartado).
  Resultado<std::string> LerTudo(std::size_t limite);

  // O próximo pedaço da saída, do jeito que chegou (para saídas binárias e grandes, sem juntá-las na memória);
  // vazio no fim da saída. A vista vale até a próxima chamada de leitura.
  Resultado<std::string_view> LerBloco();

  // Lê e descarta o resto da saída, espera o programa terminar e o colhe.
  Resultado<Fim> Esperar();

  // O que o programa escreveu no erro padrão até agora (os primeiros kMaxErros bytes).
  const std::string& Erros() const;

  // O identificador do processo (e do seu grupo), ou -1 antes de iniciar.
  int Pid() const;

 private:
  struct Estado;
  explicit Processo(std::unique_ptr<Estado> estado);
  std::unique_ptr<Estado> e_;
};

}  // namespace verbeta
