// Decodificação das saídas de ffprobe e ffmpeg.
#include "nucleo/midia/saidas_ferramentas.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "nucleo/json/leitor.h"

namespace verbeta {

using json::Destino;
using json::MesmoNome;

// NaN already fails `> 0`, but infinity passes it, so the isfinite check is also needed.
bool Sondagem::Valida() const { return TemAudio && DuracaoS > 0 && std::isfinite(DuracaoS); }

// Only format.duration, format.format_name and each stream's codec_type and duration are
// collected; every other member is skipped. A parse failure, including a member of the wrong type,
// is the only error. Missing members leave empty texts, which gives no audio and a duration of 0.
Resultado<Sondagem> LerSondagem(std::string_view texto) {
  struct Fluxo {
    std::string Tipo, Duracao;
  };
  std::string duracao, nomeFormato;
  std::vector<Fluxo> fluxos;
  auto destinoFluxo = [](Fluxo& f) {
    return Destino::Objeto([&f](std::string_view nome) {
      // Names are compared through MesmoNome, which the tests show also matches other letter cases
      // such as "CODEC_TYPE".
      if (MesmoNome(nome, "codec_type")) return Destino::Texto(f.Tipo);
      if (MesmoNome(nome, "duration")) return Destino::Texto(f.Duracao);
      return Destino::Ignorar();
    });
  };
  auto lido = json::LerJson(texto, Destino::Objeto([&](std::string_view nome) {
    if (MesmoNome(nome, "format")) {
      return Destino::Objeto([&](std::string_view membro) {
        if (MesmoNome(membro, "duration")) return Destino::Texto(duracao);
        if (MesmoNome(membro, "format_name")) return Destino::Texto(nomeFormato);
        return Destino::Ignorar();
      });
    }
    if (MesmoNome(nome, "streams")) return Destino::ListaDe(fluxos, destinoFluxo);
    return Destino::Ignorar();
  }));
  if (!lido) return Falha("Informações da mídia inválidas.");

  Sondagem s;
  // One stream of type "audio" is enough. Per-stream durations are read, but only the format's
  // duration is used.
  for (const auto& f : fluxos) s.TemAudio = s.TemAudio || f.Tipo == "audio";
  // Text that is not a number, such as "N/A", becomes 0. "-2" and "inf" pass through unchanged and
  // are left for Valida to reject.
  s.DuracaoS = NumeroDecimal(duracao);
  return s;
}

Resultado<std::string> ExtensaoDaSaida(std::string_view codificadores) {
  // libopus is checked first, so a list with both encoders gives ".ogg". " aac " needs a space on
  // each side, so "aac_at" does not match.
  if (codificadores.find("libopus") != std::string_view::npos) return std::string(".ogg");
  if (codificadores.find(" aac ") != std::string_view::npos) return std::string(".m4a");
  return Falha("O preparador instalado não possui um codificador de áudio compatível.");
}

std::optional<double> ProgressoDaLinha(std::string_view linha, double duracaoS) {
  constexpr std::string_view kPrefixo = "out_time_us=";
  if (!linha.starts_with(kPrefixo)) return std::nullopt;
  // Sem duração que sirva, e com tempos negativos (início de alguns arquivos), a fração fica em 0.
  if (!(duracaoS > 0) || !std::isfinite(duracaoS)) return 0.0;
  // Example: "out_time_us=50000000" with a duration of 100 s gives 50000000 / 1e6 = 50 s, and 50 /
  // 100 = 0.5.
  const double fracao = NumeroDecimal(linha.substr(kPrefixo.size())) / 1e6 / duracaoS;
  // The `!(x > 0)` form also turns NaN, for example from "N/A", into 0.
  if (!(fracao > 0)) return 0.0;
  // Capped at 0.99, so this line alone never reports the work as finished.
  return std::min(fracao, 0.99);
}

double NumeroDecimal(std::string_view texto) {
  // from_chars does not accept a leading '+', so it is stripped by hand. "+-1" is refused
  // explicitly, because after stripping it would parse as -1.
  if (texto.starts_with('+')) {
    texto.remove_prefix(1);
    if (texto.starts_with('-')) return 0;
  }
  double valor = 0;
  auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  // The number must use the whole text, so "3 s" and " 3" give 0, and so does empty text.
  // from_chars accepts "nan" and "inf", which are returned as they are.
  if (erro != std::errc() || fim != texto.data() + texto.size() || texto.empty()) return 0;
  return valor;
}

}  // namespace verbeta
