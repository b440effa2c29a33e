// Leitura do arquivo do administrador: interpretação pura à parte da leitura do disco.
#include "nucleo/servico/conf_cliente.h"

#include <algorithm>

#include "nucleo/base/arquivo.h"
#include "nucleo/servico/servidor.h"

namespace verbeta {

namespace {

// Um arquivo de configuração de poucas linhas; mais que isto não é o arquivo certo.
constexpr std::size_t kLimiteArquivo = 64 * 1024;

// Trims spaces, tabs and carriage returns at both ends, so CRLF files also work. An all-blank text
// gives an empty view.
std::string_view Aparar(std::string_view texto) {
  const auto inicio = texto.find_first_not_of(" \t\r");
  if (inicio == std::string_view::npos) return {};
  const auto fim = texto.find_last_not_of(" \t\r");
  return texto.substr(inicio, fim - inicio + 1);
}

}  // namespace

Resultado<ConfCliente> InterpretarConfCliente(std::string_view texto, const std::string& caminho) {
  ConfCliente conf;
  int numero = 0;
  // Line numbers start at 1 and count blank and comment lines, so messages point to the real line.
  // A last line without a newline is still read. A trailing newline adds no extra line, because
  // posicao then reaches the size.
  for (std::size_t posicao = 0; posicao < texto.size();) {
    ++numero;
    const std::size_t quebra = std::min(texto.find('\n', posicao), texto.size());
    const std::string_view linha = Aparar(texto.substr(posicao, quebra - posicao));
    posicao = quebra + 1;
    if (linha.empty() || linha.front() == '#') continue;
    const auto igual = linha.find('=');
    // Without '=', substr(0, npos) takes the whole line, and the npos check below then rejects it.
    const std::string_view chave = Aparar(linha.substr(0, igual));
    if (igual == std::string_view::npos || chave.empty()) {
      return Falha("A linha " + std::to_string(numero) + " de " + caminho + " não tem a forma chave=valor.");
    }
    if (chave != "servidor") {
      return Falha("A chave \"" + std::string(chave) + "\" na linha " + std::to_string(numero) + " de " + caminho +
                   " não é conhecida.");
    }
    // Each "servidor" line overwrites the last, so the last one wins. An empty value leaves the
    // embedded address in effect.
    conf.servidor = Aparar(linha.substr(igual + 1));
  }
  return conf;
}

Resultado<EnderecoServico> EscolherEndereco(const std::string& embutido, const ConfCliente& conf,
                                            const std::string& caminho) {
  // An empty address, whether from no key or from "servidor=", returns the embedded address
  // unchecked. Only an address from the file is validated.
  if (conf.servidor.empty()) return EnderecoServico{embutido, false};
  if (auto ok = ValidarServidor(conf.servidor, true); !ok) {
    return Falha(ok.error().texto() + " Confira o endereço em " + caminho + ".");
  }
  return EnderecoServico{conf.servidor, true};
}

Resultado<EnderecoServico> EnderecoDoArquivo(const std::string& embutido, const std::filesystem::path& caminho) {
  auto texto = LerArquivoPequeno(caminho, kLimiteArquivo);
  if (!texto) return Falha(texto.error());
  // The outer Resultado carries read failures, and an empty inner value means there is no file. A
  // file that exists but cannot be read is an error, not a fallback to the embedded address.
  if (!*texto) return EnderecoServico{embutido, false};
  auto conf = InterpretarConfCliente(**texto, caminho.string());
  if (!conf) return Falha(conf.error());
  return EscolherEndereco(embutido, *conf, caminho.string());
}

}  // namespace verbeta
