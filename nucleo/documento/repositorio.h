// Repositorio: documentos de transcrição numa pasta, com o índice "indice.json" que guarda a gravação de origem.
//
// É só o caminho da pasta: não guarda arquivos abertos nem cache, e cada operação lê e grava a pasta de novo.
// Não tem travas: quem chama serializa as gravações numa mesma pasta (o pipeline salva sob a trava de estado).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"

namespace verbeta {

struct EntradaIndice {
  std::string Original;  // caminho completo da gravação escolhida pelo usuário
  std::string Titulo;    // título do documento quando foi salvo
  std::string SHA256;    // SHA-256 da gravação
  bool operator==(const EntradaIndice&) const = default;
};

using Indice = std::map<std::string, EntradaIndice>;

// Um documento lido junto com a gravação de origem que o índice conhece (vazio quando não conhece).
struct DocumentoComOrigem {
  std::string Original;
  Documento Doc;
};

// O maior arquivo de documento que se abre: limita a memória que abrir pode tomar.
inline constexpr std::uintmax_t kMaxDocumento = 64ull << 20;

// Monta o documento de um resultado do serviço e o valida; `validacao` diz se pode ser guardado.
struct DocumentoMontado {
  Documento Doc;
  Resultado<void> Validacao;
};
DocumentoMontado MontarDocumento(const std::string& id, const std::string& arquivo, const std::string& sha256,
                                 double duracaoS, const NovoTrabalho& novo, const ResultadoTranscricao& resultado);

class Repositorio {
 public:
  explicit Repositorio(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}

  const std::filesystem::path& Pasta() const { return pasta_; }
  Resultado<Indice> LerIndice() const;
  Resultado<void> Salvar(const std::string& original, const Documento& documento) const;
  Resultado<DocumentoComOrigem> Abrir(const std::string& id) const;
  // Abre um arquivo de documento em qualquer pasta, com o índice da pasta dele.
  static Resultado<DocumentoComOrigem> AbrirArquivo(const std::filesystem::path& caminho);

 private:
  std::filesystem::path pasta_;
};

// Lê o índice de uma pasta: ausente é vazio; ilegível ou JSON inválido é erro.
Resultado<Indice> LerIndice(const std::filesystem::path& pasta);

}  // namespace verbeta
