// Estado dos envios e trabalhos do serviço de referência.
#include "servico-referencia/armazem.h"

#include <fstream>

#include "nucleo/base/id.h"
#include "servico-referencia/transcricao.h"

namespace verbeta::referencia {

namespace {

constexpr std::int64_t kMaiorEnvio = 300 * 1024 * 1024;

Recusa NaoEncontrado(const char* oque) { return Recusa{404, "nao_encontrado", std::string(oque) + " não encontrado."}; }

}  // namespace

Armazem::Armazem(std::filesystem::path pasta, int fila, int passos)
    : pasta_(std::move(pasta)), fila_(fila), passos_(passos) {
  std::filesystem::create_directories(pasta_ / "envios");
  std::filesystem::create_directories(pasta_ / "trabalhos");
  std::filesystem::create_directories(pasta_ / "recebidos");
}

std::filesystem::path Armazem::NovoRecebido() { return pasta_ / "recebidos" / NovoID(); }

Resposta<EnvioAberto> Armazem::CriarEnvio(std::int64_t bytes, const Opcoes& opcoes) {
  if (bytes <= 0 || bytes > kMaiorEnvio)
    return std::unexpected(Recusa{413, "arquivo_grande_demais", "O envio deve ter de 1 byte a 300 MiB."});
  Envio_ e;
  e.aberto.id = NovoID();
  e.aberto.bytes = bytes;
  e.aberto.arquivo = pasta_ / "envios" / e.aberto.id;
  e.opcoes = opcoes;
  std::ofstream criar(e.aberto.arquivo, std::ios::binary);
  if (!criar) return std::unexpected(Recusa{500, "armazenamento", "Não foi possível guardar o envio."});
  std::lock_guard trava(mu_);
  auto [it, _] = envios_.emplace(e.aberto.id, std::move(e));
  return it->second.aberto;
}

Resposta<EnvioAberto> Armazem::Envio(const std::string& id) {
  std::lock_guard trava(mu_);
  auto it = envios_.find(id);
  if (it == envios_.end()) return std::unexpected(NaoEncontrado("Envio"));
  return it->second.aberto;
}

Resposta<EnvioAberto> Armazem::ReservarParte(const std::string& id, std::int64_t offset, std::int64_t tamanho) {
  std::lock_guard trava(mu_);
  auto it = envios_.find(id);
  if (it == envios_.end()) return std::unexpected(NaoEncontrado("Envio"));
  Envio_& e = it->second;
  if (e.ocupado) return std::unexpected(Recusa{409, "envio_ocupado", "Outra parte deste envio está chegando."});
  if (!e.trabalho.empty()) return std::unexpected(Recusa{409, "envio_concluido", "O envio já foi concluído."});
  if (offset != e.aberto.offset)
    return std::unexpected(Recusa{409, "offset_divergente", "A parte não começa no offset confirmado."});
  if (tamanho < 0 || offset + tamanho > e.aberto.bytes)
    return std::unexpected(Recusa{413, "parte_grande_demais", "A parte passa do tamanho do envio."});
  e.ocupado = true;
  return e.aberto;
}

void Armazem::AvancarParte(const std::string& id, std::int64_t n) {
  std::lock_guard trava(mu_);
  if (auto it = envios_.find(id); it != envios_.end()) it->second.aberto.offset += n;
}

void Armazem::LiberarParte(const std::string& id) {
  std::lock_guard trava(mu_);
  if (auto it = envios_.find(id); it != envios_.end()) it->second.ocupado = false;
}

std::string Armazem::novoTrabalhoLocked(const std::filesystem::path& origem, std::int64_t bytes, const Opcoes& opcoes,
                                        bool falhar) {
  std::string id = NovoID();
  Trabalho_ t{pasta_ / "trabalhos" / id, bytes, opcoes, 0, falhar};
  std::error_code ec;
  std::filesystem::rename(origem, t.arquivo, ec);
  trabalhos_.emplace(id, std::move(t));
  return id;
}

Resposta<std::string> Armazem::Concluir(const std::string& id, bool falhar) {
  std::lock_guard trava(mu_);
  auto it = envios_.find(id);
  if (it == envios_.end()) return std::unexpected(NaoEncontrado("Envio"));
  Envio_& e = it->second;
  if (!e.trabalho.empty()) return e.trabalho;
  if (e.ocupado || e.aberto.offset < e.aberto.bytes)
    return std::unexpected(Recusa{409, "envio_incompleto", "O envio ainda não recebeu todos os bytes."});
  e.trabalho = novoTrabalhoLocked(e.aberto.arquivo, e.aberto.bytes, e.opcoes, falhar);
  return e.trabalho;
}

std::optional<std::string> Armazem::TrabalhoDaChave(const std::string& chave) {
  std::lock_guard trava(mu_);
  auto it = chaves_.find(chave);
  if (it == chaves_.end()) return std::nullopt;
  return it->second;
}

Resposta<std::string> Armazem::CriarTrabalho(const std::filesystem::path& recebido, std::int64_t bytes,
                                             const Opcoes& opcoes, const std::string& chave, bool falhar) {
  std::lock_guard trava(mu_);
  if (!chave.empty()) {
    if (auto it = chaves_.find(chave); it != chaves_.end()) {
      std::error_code ec;
      std::filesystem::remove(recebido, ec);
      return it->second;
    }
  }
  std::string id = novoTrabalhoLocked(recebido, bytes, opcoes, falhar);
  if (!chave.empty()) chaves_[chave] = id;
  return id;
}

Resposta<Trabalho> Armazem::Consultar(const std::string& id) {
  std::lock_guard trava(mu_);
  auto it = trabalhos_.find(id);
  if (it == trabalhos_.end()) return std::unexpected(NaoEncontrado("Trabalho"));
  Trabalho_& t = it->second;
  int passo = ++t.consultas;
  Trabalho status;
  status.ID = id;
  if (passo <= fila_) {
    status.Estado = "na_fila";
  } else if (passo <= fila_ + passos_) {
    status.Estado = "processando";
    status.Progresso = static_cast<double>(passo - fila_) / static_cast<double>(passos_ + 1);
  } else if (t.falhar) {
    status.Estado = "erro";
    status.Erro = ErroAPI{"falha_transcricao", "O áudio não pôde ser transcrito.", 0};
  } else {
    status.Estado = "pronto";
    status.Progresso = 1;
    status.Resultado = Transcrever(t.opcoes, t.bytes);
  }
  return status;
}

Resposta<void> Armazem::Apagar(const std::string& id) {
  std::lock_guard trava(mu_);
  auto it = trabalhos_.find(id);
  if (it == trabalhos_.end()) return std::unexpected(NaoEncontrado("Trabalho"));
  std::error_code ec;
  std::filesystem::remove(it->second.arquivo, ec);
  trabalhos_.erase(it);
  return {};
}

}  // namespace verbeta::referencia
