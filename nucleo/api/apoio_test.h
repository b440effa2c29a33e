// Apoio comum aos testes do cliente: pausas registradas, saída {"id"}, arquivos de conteúdo conhecido e o
// serviço de referência iniciado no próprio processo.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "nucleo/api/cliente.h"
#include "servico-referencia/servico.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::teste {

// Registra as pausas pedidas sem esperar; um contexto cancelado continua interrompendo.
struct Pausas {
  std::vector<std::chrono::milliseconds> feitas;
  Cliente::FnPausa Fn() {
    return [this](const Ctx& ctx, std::chrono::milliseconds d) {
      feitas.push_back(d);
      return ctx->Verificar();
    };
  }
};

struct ComId {
  std::string id;
  Cliente::Saida Saida() {
    return [this] {
      id.clear();
      return json::Destino::Objeto([this](std::string_view n) {
        return json::MesmoNome(n, "id") ? json::Destino::Texto(id) : json::Destino::Ignorar();
      });
    };
  }
};

// Um arquivo de `tamanho` bytes que não se repete a cada 4 MiB (uma parte fora do lugar aparece).
inline std::filesystem::path ArquivoConhecido(const std::filesystem::path& caminho, std::size_t tamanho) {
  std::string dados(tamanho, '\0');
  for (std::size_t i = 0; i < tamanho; ++i) dados[i] = static_cast<char>((i * 31 + i / 4093) % 251);
  EscreverArquivo(caminho, dados);
  return caminho;
}

// Um arquivo esparso: só o tamanho importa.
inline std::filesystem::path ArquivoEsparso(const std::filesystem::path& caminho, std::uintmax_t tamanho) {
  { std::ofstream criar(caminho, std::ios::binary); }
  std::filesystem::resize_file(caminho, tamanho);
  return caminho;
}

// O serviço de referência numa porta livre, com a pasta de dados dentro de uma pasta temporária.
struct Referencia {
  explicit Referencia(referencia::ConfigServico config = {}) {
    config.pasta = pasta / "servico";
    auto s = referencia::ServicoReferencia::Iniciar(std::move(config));
    if (!s) throw std::runtime_error(s.error().texto());
    servico = std::move(*s);
  }
  void Falhas(std::initializer_list<const char*> regras) {
    for (const char* r : regras) servico->falhas().Acrescentar(*referencia::LerRegraFalha(r));
  }
  std::vector<referencia::PedidoRecebido> Pedidos(std::string_view rota) const {
    std::vector<referencia::PedidoRecebido> achados;
    for (auto& p : servico->Pedidos())
      if (p.rota == rota) achados.push_back(p);
    return achados;
  }
  std::string AudioDoTrabalho(const std::string& id) const { return LerArquivo(pasta / "servico" / "trabalhos" / id); }

  PastaTemporaria pasta;
  std::unique_ptr<referencia::ServicoReferencia> servico;
};

}  // namespace verbeta::teste
