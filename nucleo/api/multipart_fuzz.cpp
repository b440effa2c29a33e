// Fuzz dos cabeçalhos das partes multipart: com qualquer nome, cada cabeçalho fica numa linha só e o nome
// citado se lê de volta igual (sem as quebras de linha, que o escritor tira).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/api/multipart.h"

namespace {

[[noreturn]] void Falhar(const char* oque, std::string_view corpo) {
  std::fprintf(stderr, "%s\n--- corpo ---\n%.*s\n", oque, static_cast<int>(corpo.size()), corpo.data());
  std::abort();
}

// Lê `esperado` no início de `t` e avança.
bool Consumir(std::string_view& t, std::string_view esperado) {
  if (!t.starts_with(esperado)) return false;
  t.remove_prefix(esperado.size());
  return true;
}

// As linhas de cabeçalho de uma parte, até a linha vazia; nenhuma traz CR ou LF por dentro.
std::optional<std::string_view> Cabecalhos(std::string_view& t) {
  auto fim = t.find("\r\n\r\n");
  if (fim == std::string_view::npos) return std::nullopt;
  std::string_view bloco = t.substr(0, fim + 2);
  t.remove_prefix(fim + 4);
  for (std::size_t i = 0; i < bloco.size();) {
    auto eol = bloco.find("\r\n", i);
    std::string_view linha = bloco.substr(i, eol - i);
    if (linha.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    i = eol + 2;
  }
  return bloco;
}

// Uma quoted-string (RFC 9110): aspas de abertura, "\" protege o caractere seguinte, aspas de fechamento.
std::optional<std::string> Citado(std::string_view& t) {
  if (!Consumir(t, "\"")) return std::nullopt;
  std::string valor;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '"') {
      t.remove_prefix(i + 1);
      return valor;
    }
    if (t[i] == '\\' && ++i == t.size()) break;
    valor += t[i];
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const std::string nome(reinterpret_cast<const char*>(dados), tamanho);
  std::string esperado;
  for (char c : nome)
    if (c != '\r' && c != '\n') esperado += c;

  std::string corpo;
  verbeta::EscritorMultipart m("fronteira", [&corpo](std::string_view d) -> verbeta::Resultado<void> {
    corpo.append(d);
    return {};
  });
  if (!m.Campo(nome, "{}") || !m.Arquivo("audio", nome, "audio/ogg") || !m.Escrever("dados") || !m.Fechar())
    Falhar("o escritor falhou", corpo);

  std::string_view t = corpo;
  if (!Consumir(t, "--fronteira\r\n")) Falhar("falta a fronteira inicial", corpo);
  auto campo = Cabecalhos(t);
  if (!campo || !Consumir(*campo, "Content-Disposition: form-data; name=")) Falhar("cabeçalho do campo", corpo);
  auto nomeCampo = Citado(*campo);
  if (!nomeCampo || *nomeCampo != esperado || *campo != "\r\n") Falhar("nome do campo", corpo);
  if (!Consumir(t, "{}\r\n--fronteira\r\n")) Falhar("conteúdo do campo ou fronteira", corpo);

  auto arquivo = Cabecalhos(t);
  if (!arquivo || !Consumir(*arquivo, "Content-Disposition: form-data; name=\"audio\"; filename="))
    Falhar("cabeçalho do arquivo", corpo);
  auto nomeArquivo = Citado(*arquivo);
  if (!nomeArquivo || *nomeArquivo != esperado || *arquivo != "\r\nContent-Type: audio/ogg\r\n")
    Falhar("nome do arquivo ou tipo", corpo);
  if (t != "dados\r\n--fronteira--\r\n") Falhar("conteúdo do arquivo ou fronteira final", corpo);
  return 0;
}
