// Alvo de fuzzing da leitura da resposta do motor: nunca cai, e o que aceita sempre vira um documento válido.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "nucleo/documento/validacao.h"
#include "servico-referencia/resposta_openai.h"

namespace {

// Lê com a duração dada e confere o que o resultado promete; uma quebra de promessa aborta.
void Conferir(std::string_view corpo, double duracao) {
  using namespace verbeta;
  auto r = referencia::LerRespostaOpenAI(corpo, duracao);
  if (!r) return;
  Documento d;
  d.Versao = 1;
  d.ID = "d";
  d.Titulo = "T";
  d.Modelo = "juridico";
  d.Idioma = "pt-BR";
  d.Midia = {"a.ogg", duracao > 0 ? duracao : 1, std::string(64, 'b')};
  d.Falantes = r->Falantes;
  d.Segmentos = r->Segmentos;
  if (!ValidarDocumento(d)) std::abort();
  double inicioAnterior = 0;
  for (const auto& fala : *r->Segmentos) {
    if (fala.Inicio < inicioAnterior || fala.Texto.empty()) std::abort();
    if (duracao > 0 && fala.Fim > duracao) std::abort();
    inicioAnterior = fala.Inicio;
    double fimAnterior = fala.Inicio;
    for (const auto& p : fala.Palavras) {
      if (p.Inicio < fimAnterior || p.Fim > fala.Fim || p.Inicio > p.Fim || p.T.empty()) std::abort();
      fimAnterior = p.Fim;
    }
  }
}

}  // namespace

// A entrada é o corpo da resposta, lido com a duração do arquivo conhecida e sem ela (vale a da resposta).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  std::string_view corpo(reinterpret_cast<const char*>(dados), tamanho);
  Conferir(corpo, 30);
  Conferir(corpo, 0);
  return 0;
}
