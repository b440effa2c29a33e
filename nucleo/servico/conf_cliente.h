// O arquivo do administrador (/etc/verbeta/cliente.conf) e o endereço do serviço que ele escolhe.
//
// Linhas "chave=valor" (espaços em volta ignorados), linhas vazias e comentários que começam com "#".
// A única chave é "servidor"; vazia ou ausente, vale o endereço embutido. Uma chave desconhecida ou uma
// linha sem "=" é erro: um engano do administrador não pode mandar o áudio a outro lugar em silêncio.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "nucleo/base/erro.h"

namespace verbeta {

struct ConfCliente {
  std::string servidor;  // vazio: o arquivo não define
};

// O endereço do serviço da versão distribuída e de onde ele veio.
struct EnderecoServico {
  std::string servidor;
  bool administrador = false;  // definido no arquivo do administrador
};

// Interpreta o texto do arquivo; `caminho` só entra nas mensagens.
Resultado<ConfCliente> InterpretarConfCliente(std::string_view texto, const std::string& caminho);

// O endereço do arquivo, quando há um, validado com o HTTP local permitido; senão o embutido.
// Os erros de endereço dizem em que arquivo ele está.
Resultado<EnderecoServico> EscolherEndereco(const std::string& embutido, const ConfCliente& conf,
                                            const std::string& caminho);

// Lê e interpreta o arquivo e escolhe o endereço; arquivo ausente deixa o embutido.
Resultado<EnderecoServico> EnderecoDoArquivo(const std::string& embutido, const std::filesystem::path& caminho);

}  // namespace verbeta
