// Testes do arquivo do administrador: a forma das linhas, o endereço escolhido e as mensagens que nomeiam o arquivo.
#include "nucleo/servico/conf_cliente.h"

#include <gtest/gtest.h>

#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

// Fixed values that are used both as the embedded address and as the path quoted in messages.
constexpr const char* kEmbutido = "https://api.exemplo.com.br/v1";
constexpr const char* kArquivo = "/etc/verbeta/cliente.conf";

// O endereço escolhido, ou o texto do erro.
std::string Escolhido(std::string_view texto) {
  // Returns either the chosen address, marked " (administrador)" when it comes from the file, or
  // the error text. This lets one table hold both successes and failures.
  auto conf = InterpretarConfCliente(texto, kArquivo);
  if (!conf) return conf.error().texto();
  auto endereco = EscolherEndereco(kEmbutido, *conf, kArquivo);
  if (!endereco) return endereco.error().texto();
  return endereco->servidor + (endereco->administrador ? " (administrador)" : "");
}

// Covers these cases: empty, comment-only and empty-value texts fall back to the embedded address;
// CRLF and spaces around the key; the last of two keys wins; plain HTTP is refused for a non-local
// host; user info or a missing scheme is invalid; line numbers count comment and blank lines; and
// a misspelled key is reported by name.
TEST(ConfCliente, LinhasEnderecoEMensagens) {
  struct Caso {
    const char* texto;
    std::string esperado;
  } casos[] = {
      {"", std::string(kEmbutido)},
      {"# só comentários\n\n   # recuado\n", kEmbutido},
      {"servidor=\n", kEmbutido},
      {"servidor=https://transcricao.exemplo.jus.br/v1", "https://transcricao.exemplo.jus.br/v1 (administrador)"},
      {"# endereço\r\n  servidor = http://127.0.0.1:8787 \r\n", "http://127.0.0.1:8787 (administrador)"},
      {"servidor=http://localhost:8787\nservidor=http://[::1]:8787\n", "http://[::1]:8787 (administrador)"},
      {"servidor=http://transcricao.exemplo.jus.br/v1",
       "O servidor precisa usar conexão HTTPS. Confira o endereço em /etc/verbeta/cliente.conf."},
      {"servidor=https://usuario@transcricao.exemplo.jus.br",
       "Endereço do servidor inválido. Confira o endereço em /etc/verbeta/cliente.conf."},
      {"servidor=transcricao.exemplo.jus.br",
       "Endereço do servidor inválido. Confira o endereço em /etc/verbeta/cliente.conf."},
      {"# endereço\nservidor https://transcricao.exemplo.jus.br",
       "A linha 2 de /etc/verbeta/cliente.conf não tem a forma chave=valor."},
      {"=https://transcricao.exemplo.jus.br", "A linha 1 de /etc/verbeta/cliente.conf não tem a forma chave=valor."},
      {"\nsevidor=https://transcricao.exemplo.jus.br",
       "A chave \"sevidor\" na linha 2 de /etc/verbeta/cliente.conf não é conhecida."},
  };
  // The texto is printed on failure so the failing case can be seen.
  for (const auto& c : casos) EXPECT_EQ(Escolhido(c.texto), c.esperado) << c.texto;
}

TEST(ConfCliente, ArquivoAusenteIlegivelOuPresente) {
  teste::PastaTemporaria pasta;
  // A missing file is not an error: the embedded address comes back, not marked as from the
  // administrator.
  auto ausente = EnderecoDoArquivo(kEmbutido, pasta / "cliente.conf");
  ASSERT_TRUE(ausente);
  EXPECT_EQ(ausente->servidor, kEmbutido);
  EXPECT_FALSE(ausente->administrador);

  // Um arquivo que existe e não se lê para a abertura: o embutido mandaria o áudio a outro lugar.
  std::filesystem::create_directory(pasta / "pasta.conf");
  // A directory in the file's place cannot be read, so the call fails instead of falling back, and
  // the message contains the path.
  auto ilegivel = EnderecoDoArquivo(kEmbutido, pasta / "pasta.conf");
  ASSERT_FALSE(ilegivel);
  EXPECT_NE(ilegivel.error().texto().find((pasta / "pasta.conf").string()), std::string::npos);

  teste::EscreverArquivo(pasta / "cliente.conf", "servidor=http://127.0.0.1:8787\n");
  // Local HTTP written in the file is accepted and marked as coming from the administrator.
  auto presente = EnderecoDoArquivo(kEmbutido, pasta / "cliente.conf");
  ASSERT_TRUE(presente);
  EXPECT_EQ(presente->servidor, "http://127.0.0.1:8787");
  EXPECT_TRUE(presente->administrador);
}

}  // namespace
}  // namespace verbeta
