// MidiaServico::CalcularPicos: o ffmpeg decodifica para WAV mono num cano, e os picos saem dos pedaços lidos.
#include <optional>

#include "nucleo/base/processo.h"
#include "nucleo/midia/argumentos.h"
#include "nucleo/midia/caminho_ferramenta.h"
#include "nucleo/midia/midia_servico.h"
#include "nucleo/midia/picos.h"
#include "nucleo/midia/wav_mono.h"

namespace verbeta {

Resultado<std::string> MidiaServico::CalcularPicos(const Ctx& ctx, const std::filesystem::path& original) const {
  auto falha = [&](const char* mensagem) -> std::unexpected<Erro> {
    if (auto ok = ctx->Verificar(); !ok) return Falha(ok.error());
    return Falha(mensagem);
  };
  constexpr const char* kSemSom = "Não foi possível ler o som desta gravação para desenhar a forma de onda.";
  auto proc = Processo::Criar();
  if (!proc) return Falha(proc.error());
  if (!proc->Iniciar(ctx, Ffmpeg, ArgumentosPicos(CaminhoParaFerramenta(original))))
    return falha("Preparador de áudio indisponível.");

  LeitorWavMono wav;
  std::optional<AcumuladorPicos> acumulador;
  for (;;) {
    auto bloco = proc->LerBloco();
    if (!bloco) return falha(kSemSom);
    if (bloco->empty()) break;
    // Uma saída que não é o WAV esperado encerra aqui: o destrutor do processo mata o ffmpeg, sem decodificar o resto.
    auto amostras = wav.Receber(*bloco);
    if (!amostras) return falha(kSemSom);
    if (!acumulador && wav.Taxa() > 0) acumulador.emplace(wav.Taxa());
    if (acumulador) acumulador->Adicionar(*amostras);
  }
  auto fim = proc->Esperar();
  if (!fim || !fim->Sucesso() || !acumulador) return falha(kSemSom);
  return acumulador->Concluir();
}

}  // namespace verbeta
