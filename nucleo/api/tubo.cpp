// O cano síncrono: o escritor deixa seus bytes à vista e espera o leitor levá-los.
#include "nucleo/api/tubo.h"

#include <algorithm>

namespace verbeta {

namespace {
Erro LeituraFechada() { return Erro::Sistema("O pedido terminou antes do fim do corpo."); }
}  // namespace

// pendente_ only views the caller's bytes without copying them. That is why Escrever waits until
// the reader has taken every byte before returning.
Resultado<void> Tubo::Escrever(std::string_view dados) {
  std::unique_lock trava(mu_);
  if (leituraFechada_) return Falha(LeituraFechada());
  // An empty write is a no-op, which leaves a 0 from Ler meaning only the end of the stream.
  if (dados.empty()) return {};
  pendente_ = dados;
  cv_.notify_all();
  cv_.wait(trava, [&] { return pendente_.empty() || leituraFechada_; });
  bool completo = pendente_.empty();
  // The view is cleared on both outcomes, so no later Ler touches the caller's buffer after
  // Escrever has returned.
  pendente_ = {};
  if (!completo) return Falha(LeituraFechada());
  return {};
}

Resultado<std::size_t> Tubo::Ler(char* destino, std::size_t tamanho) {
  std::unique_lock trava(mu_);
  cv_.wait(trava, [&] { return !pendente_.empty() || escritaFechada_ || leituraFechada_; });
  // A closed read side wins over pending bytes: leftovers are never handed out after
  // FecharLeitura.
  if (!pendente_.empty() && !leituraFechada_) {
    std::size_t n = std::min(tamanho, pendente_.size());
    std::copy_n(pendente_.data(), n, destino);
    pendente_.remove_prefix(n);
    // The writer is woken only when its whole chunk is gone. For example, 10 bytes read with a
    // 4-byte buffer wake it on the third read.
    if (pendente_.empty()) cv_.notify_all();
    return n;
  }
  if (leituraFechada_) return Falha(LeituraFechada());
  if (erroEscrita_) return Falha(*erroEscrita_);
  return std::size_t{0};
}

void Tubo::FecharEscrita(std::optional<Erro> erro) {
  std::lock_guard trava(mu_);
  // A second close is ignored, so the first error or clean end is the one kept.
  if (escritaFechada_) return;
  escritaFechada_ = true;
  erroEscrita_ = std::move(erro);
  cv_.notify_all();
}

void Tubo::FecharLeitura() {
  std::lock_guard trava(mu_);
  leituraFechada_ = true;
  cv_.notify_all();
}

}  // namespace verbeta
