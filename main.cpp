// Entrada do processo: orçamento de memória, início da medição e o shell no modo pedido (janela ou navegador).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/memoria.h"
#include "app/pastas_usuario.h"
#include "shell/instancia.h"
#include "shell/janela.h"
#include "shell/navegador.h"
#include "shell/opcoes.h"

#ifndef VERBETA_SERVIDOR
#error "VERBETA_SERVIDOR (endereço do serviço de transcrição) é definido na compilação"
#endif
#ifndef VERBETA_DESENVOLVIMENTO
#define VERBETA_DESENVOLVIMENTO 0
#endif

namespace {
// Onde o pacote grava o endereço que o administrador escolheu na instalação (debconf).
constexpr const char* kArquivoCliente = "/etc/verbeta/cliente.conf";
}  // namespace

int main(int argc, char** argv) {
  verbeta::DefinirOrcamentoMemoria(verbeta::kOrcamentoMemoria);
  const auto inicio = std::chrono::steady_clock::now();

  auto opcoes = verbeta::LerOpcoes(std::vector<std::string>(argv + 1, argv + argc));
  if (!opcoes) {
    std::cerr << "Não foi possível abrir o Verbeta: " << opcoes.error().texto() << std::endl;
    return 2;
  }
  verbeta::ConfiguracaoApp config;
  config.servidor = VERBETA_SERVIDOR;
  config.desenvolvimento = VERBETA_DESENVOLVIMENTO != 0;
  if (!config.desenvolvimento) config.arquivoCliente = kArquivoCliente;
  // Para apontar a versão de desenvolvimento a um serviço local que muda de porta (scripts/executar).
  if (const char* servidor = std::getenv("VBT_SERVIDOR"); config.desenvolvimento && servidor && *servidor) {
    config.servidorForcado = servidor;
  }
  // Uma sessão por pasta de dados, decidida antes de qualquer leitura ou escrita nela.
  const std::filesystem::path dados = verbeta::PastaDadosPadrao();
  config.pastaDados = [dados] { return dados; };
  auto posse = verbeta::PosseDados::Tomar(dados);
  if (posse.situacao() == verbeta::PosseDados::Situacao::Ocupada) {
    if (opcoes->navegador) {
      std::cerr << "O Verbeta já está aberto com esta pasta de dados (" << dados.string()
                << "); feche-o antes de abrir outro." << std::endl;
      return 1;
    }
    // A janela aberta vem para a frente e abre o documento pedido; este processo não abre sessão.
    if (auto ok = verbeta::EntregarPedido(dados, {opcoes->arquivo}); !ok) {
      std::cerr << "Não foi possível abrir o Verbeta: " << ok.error().texto() << std::endl;
      return 1;
    }
    return 0;
  }
  if (opcoes->navegador) return verbeta::ExecutarNavegador(*opcoes, std::move(config), inicio, posse.Escuta());
  return verbeta::ExecutarJanela(*opcoes, std::move(config), inicio, posse.Escuta());
}
