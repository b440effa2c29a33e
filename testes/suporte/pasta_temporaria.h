// Pasta temporária de teste, apagada com tudo o que tiver quando o objeto sai de escopo.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace verbeta::teste {

class PastaTemporaria {
 public:
  PastaTemporaria();
  ~PastaTemporaria();
  PastaTemporaria(const PastaTemporaria&) = delete;
  PastaTemporaria& operator=(const PastaTemporaria&) = delete;

  const std::filesystem::path& caminho() const { return caminho_; }
  std::filesystem::path operator/(std::string_view nome) const { return caminho_ / nome; }

 private:
  std::filesystem::path caminho_;
};

// Lê o arquivo inteiro; texto vazio quando não existe.
std::string LerArquivo(const std::filesystem::path& caminho);
void EscreverArquivo(const std::filesystem::path& caminho, std::string_view conteudo);
// Nomes das entradas de uma pasta, ordenados.
std::string ListarPasta(const std::filesystem::path& pasta);

}  // namespace verbeta::teste
