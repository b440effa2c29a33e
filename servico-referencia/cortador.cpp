// O corte de um áudio em peças: medição com o ffprobe, silêncios das janelas e o muxer de segmentos.
#include "servico-referencia/cortador.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "nucleo/base/processo.h"
#include "nucleo/documento/gravar_atomico.h"
#include "nucleo/json/leitor.h"
#include "nucleo/midia/caminho_ferramenta.h"
#include "servico-referencia/plano_cortes.h"

namespace verbeta::referencia {

namespace {

constexpr const char* kNaoCortou = "Não foi possível dividir o áudio em partes.";
constexpr int kTentativas = 3;
// O silêncio procurado: abaixo de -30 dB por 0,3 s; sem nenhum na janela, tenta de novo com -20 dB.
constexpr const char* kLimiaresSilencio[] = {"silencedetect=noise=-30dB:duration=0.3",
                                             "silencedetect=noise=-20dB:duration=0.3"};
// Janelas por processo: o registro de erros guardado tem até 64 KiB, e cada janela escreve umas centenas de bytes.
constexpr std::size_t kJanelasPorProcesso = 16;

std::optional<double> Numero(const std::string& texto) {
  double v = 0;
  auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
  if (texto.empty() || ec != std::errc() || fim != texto.data() + texto.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string Segundos(double s) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%.3f", s);
  return texto;
}

// Roda a ferramenta até o fim; devolve a saída padrão (ou o erro padrão, com `doErro`).
Resultado<std::string> Rodar(const Ctx& ctx, const std::filesystem::path& programa,
                             const std::vector<std::string>& argumentos, bool doErro = false) {
  auto falhou = [&]() -> Erro {
    if (auto ok = ctx->Verificar(); !ok) return ok.error();
    return Erro::Mensagem(kNaoCortou);
  };
  auto proc = Processo::Criar();
  if (!proc || !proc->Iniciar(ctx, programa, argumentos)) return Falha(falhou());
  auto saida = proc->LerTudo(1 << 20);
  auto fim = proc->Esperar();
  if (!saida || !fim || !fim->Sucesso()) return Falha(falhou());
  if (doErro) return proc->Erros();
  return *saida;
}

// O que o ffprobe diz de um arquivo: duração, início do fluxo e tempo do primeiro pacote.
struct Sondagem {
  double duracaoS = 0;
  double inicioFluxoS = 0;
  double primeiroPacoteS = 0;
};

Resultado<Sondagem> Sondar(const Ctx& ctx, const Ferramentas& f, const std::filesystem::path& audio) {
  auto saida = Rodar(ctx, f.Ffprobe,
                     {"-v", "error", "-select_streams", "a:0", "-show_entries",
                      "format=duration:stream=start_time:packet=pts_time", "-read_intervals", "%+#1", "-of", "json",
                      CaminhoParaFerramenta(audio)});
  if (!saida) return Falha(saida.error());
  std::string duracao, inicio, pacote;
  std::vector<std::string> inicios, pacotes;
  using json::Destino, json::MesmoNome;
  auto campo = [](const char* nome, std::string& destino) {
    return Destino::Objeto([nome, &destino](std::string_view n) {
      return MesmoNome(n, nome) ? Destino::Texto(destino) : Destino::Ignorar();
    });
  };
  auto lista = [](const char* nome, std::vector<std::string>& destino) {
    return Destino::Lista([nome, &destino] {
      return Destino::Objeto([nome, &destino](std::string_view n) {
        if (!MesmoNome(n, nome)) return Destino::Ignorar();
        return Destino::Texto(destino.emplace_back());
      });
    });
  };
  auto lido = json::LerJson(*saida, Destino::Objeto([&](std::string_view n) {
    if (MesmoNome(n, "format")) return campo("duration", duracao);
    if (MesmoNome(n, "streams")) return lista("start_time", inicios);
    if (MesmoNome(n, "packets")) return lista("pts_time", pacotes);
    return Destino::Ignorar();
  }));
  auto d = Numero(duracao);
  if (!lido || !d || *d <= 0) return Falha(kNaoCortou);
  Sondagem s;
  s.duracaoS = *d;
  if (!inicios.empty()) s.inicioFluxoS = Numero(inicios.front()).value_or(0);
  if (!pacotes.empty()) s.primeiroPacoteS = Numero(pacotes.front()).value_or(s.inicioFluxoS);
  return s;
}

// Os silêncios das janelas, na linha do tempo do áudio inteiro: um ffmpeg por lote de janelas, cada uma
// uma entrada lida só no seu trecho (-ss/-t) e com o seu filtro; -copyts deixa os tempos absolutos. Uma
// janela sem silêncio nenhum é procurada de novo com um limiar mais alto.
Resultado<std::vector<Silencio>> SilenciosDasJanelas(const Ctx& ctx, const Ferramentas& f, const std::string& audio,
                                                     const std::vector<JanelaCorte>& janelas) {
  std::vector<Silencio> silencios;
  std::vector<JanelaCorte> pendentes = janelas;
  for (const char* filtro : kLimiaresSilencio) {
    for (std::size_t lote = 0; lote < pendentes.size(); lote += kJanelasPorProcesso) {
      const std::size_t fim = std::min(pendentes.size(), lote + kJanelasPorProcesso);
      std::vector<std::string> args = {"-nostdin", "-hide_banner", "-nostats", "-copyts"};
      std::string grafo;
      for (std::size_t k = lote; k < fim; ++k) {
        args.insert(args.end(), {"-ss", Segundos(pendentes[k].inicioS), "-t",
                                 Segundos(pendentes[k].fronteiraS - pendentes[k].inicioS), "-i", audio});
        const std::string n = std::to_string(k - lote);
        grafo += (grafo.empty() ? "" : ";") + ("[" + n + ":a:0]") + filtro + "[s" + n + "]";
      }
      args.insert(args.end(), {"-filter_complex", grafo});
      for (std::size_t k = lote; k < fim; ++k)
        args.insert(args.end(), {"-map", "[s" + std::to_string(k - lote) + "]", "-f", "null", "-"});
      auto registro = Rodar(ctx, f.Ffmpeg, args, true);
      if (!registro) return Falha(registro.error());
      auto achados = LerSilencios(*registro, 0);
      silencios.insert(silencios.end(), achados.begin(), achados.end());
    }
    std::erase_if(pendentes, [&](const JanelaCorte& j) {
      return std::any_of(silencios.begin(), silencios.end(),
                         [&](const Silencio& s) { return s.fimS > j.inicioS && s.inicioS < j.fronteiraS; });
    });
    if (pendentes.empty()) break;
  }
  return silencios;
}

// O muxer de segmentos trata "%" no nome da saída como marcador.
std::string SemMarcadores(const std::string& caminho) {
  std::string r;
  for (char c : caminho) {
    if (c == '%') r += '%';
    r += c;
  }
  return r;
}

// Apaga as peças e o que serviu para montá-las; com `soMontagem`, só os trechos e as listas.
void LimparPecas(const std::filesystem::path& pasta, bool soMontagem = false) {
  std::error_code ec;
  std::vector<std::filesystem::path> apagar;
  for (const auto& e : std::filesystem::directory_iterator(pasta, ec)) {
    const auto nome = e.path().filename().string();
    if ((!soMontagem && nome.starts_with("peca-")) || nome.starts_with("trecho-") || nome.starts_with("lista-"))
      apagar.push_back(e.path());
  }
  for (const auto& a : apagar) std::filesystem::remove(a, ec);
}

// As peças sobrepostas a partir dos trechos cortados em [c1-O, c1, c2-O, c2, ...]: a peça 1 é t0+t1, a peça
// k é t(2k-3)+t(2k-2)+t(2k-1) (a última, sem o trecho seguinte). Cada uma, uma cópia encadeada (concat).
Resultado<std::vector<PecaAudio>> JuntarTrechos(const Ctx& ctx, const Ferramentas& f,
                                                const std::vector<PecaAudio>& trechos, const std::string& extensao,
                                                const std::filesystem::path& pasta) {
  std::vector<PecaAudio> pecas;
  const std::size_t n = (trechos.size() + 1) / 2;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t de = k == 0 ? 0 : 2 * k - 1, ate = std::min(trechos.size(), 2 * k + 2);
    char nome[32];
    std::snprintf(nome, sizeof nome, "peca-%03zu", k + 1);
    const auto lista = pasta / ("lista-" + std::string(nome + 5) + ".txt");
    std::string texto;
    PecaAudio peca{std::string(nome) + extensao, trechos[de].inicioS, 0, 0};
    for (std::size_t t = de; t < ate; ++t) {
      texto += "file '" + trechos[t].arquivo + "'\n";
      peca.duracaoS += trechos[t].duracaoS;
    }
    if (auto g = GravarAtomico(lista, texto); !g) return Falha(g.error());
    auto r = Rodar(ctx, f.Ffmpeg,
                   {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "concat", "-i",
                    CaminhoParaFerramenta(lista), "-map", "0:a:0", "-c", "copy", CaminhoParaFerramenta(pasta / peca.arquivo)});
    if (!r) return Falha(r.error());
    pecas.push_back(std::move(peca));
  }
  return pecas;
}

// Uma passada de corte nos instantes dados; as peças com o início e a duração que o muxer relata (o início,
// no tempo em que o primeiro pacote do original está em 0).
Resultado<std::vector<PecaAudio>> Segmentar(const Ctx& ctx, const Ferramentas& f, const std::string& audio,
                                            const std::vector<double>& cortes, const std::string& extensao,
                                            const std::filesystem::path& pasta, const std::string& prefixo) {
  std::string tempos;
  for (double c : cortes) tempos += (tempos.empty() ? "" : ",") + Segundos(c);
  const auto lista = pasta / "pecas.csv";
  std::vector<std::string> args = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i", audio,
                                   "-map", "0:a:0", "-c", "copy", "-f", "segment"};
  if (!tempos.empty()) args.insert(args.end(), {"-segment_times", tempos});
  args.insert(args.end(), {"-segment_start_number", "1", "-reset_timestamps", "1", "-segment_list",
                           CaminhoParaFerramenta(lista), "-segment_list_type", "csv",
                           SemMarcadores(CaminhoParaFerramenta(pasta)) + "/" + prefixo + "-%03d" + extensao});
  if (auto r = Rodar(ctx, f.Ffmpeg, args); !r) return Falha(r.error());

  // Cada linha: arquivo,início,fim, no tempo que o muxer vê (o primeiro pacote do original em 0).
  std::vector<PecaAudio> pecas;
  FILE* arquivo = std::fopen(lista.c_str(), "re");
  if (!arquivo) return Falha(kNaoCortou);
  char linha[4096];
  while (std::fgets(linha, sizeof linha, arquivo)) {
    std::string l(linha);
    while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    auto v1 = l.find(','), v2 = l.find(',', v1 == std::string::npos ? l.size() : v1 + 1);
    if (v1 == std::string::npos || v2 == std::string::npos) continue;
    auto inicio = Numero(l.substr(v1 + 1, v2 - v1 - 1)), fim = Numero(l.substr(v2 + 1));
    if (!inicio || !fim) continue;
    pecas.push_back(PecaAudio{l.substr(0, v1), *inicio, std::max(0.0, *fim - *inicio), 0});
  }
  std::fclose(arquivo);
  std::error_code ec;
  std::filesystem::remove(lista, ec);
  if (pecas.size() != cortes.size() + 1) return Falha(kNaoCortou);
  return pecas;
}

}  // namespace

Resultado<double> MedirDuracao(const Ctx& ctx, const Ferramentas& ferramentas, const std::filesystem::path& audio) {
  auto s = Sondar(ctx, ferramentas, audio);
  if (!s) return Falha(s.error());
  return s->duracaoS;
}

Resultado<std::vector<PecaAudio>> CortarAudio(const Ctx& ctx, const Ferramentas& ferramentas,
                                              const std::filesystem::path& audio, std::int64_t bytes,
                                              std::int64_t limiteBytes, const std::string& extensao,
                                              const std::filesystem::path& pasta, double limiteS,
                                              double sobreposicaoS) {
  std::error_code ec;
  std::filesystem::create_directories(pasta, ec);
  if (ec) return Falha(ErroSistema(ec.value(), "mkdir", pasta.string()));
  const std::string caminho = CaminhoParaFerramenta(audio);
  auto original = Sondar(ctx, ferramentas, audio);
  if (!original) return Falha(original.error());

  double margem = kMargemLimite;
  for (int tentativa = 0; tentativa < kTentativas; ++tentativa, margem *= 0.8) {
    auto janelas = JanelasDeCorte(original->duracaoS, bytes, limiteBytes, margem, limiteS, sobreposicaoS);
    if (!janelas) return Falha(janelas.error());
    auto silencios = SilenciosDasJanelas(ctx, ferramentas, caminho, *janelas);
    if (!silencios) return Falha(silencios.error());
    LimparPecas(pasta);
    auto cortes = PlanejarCortes(*janelas, *silencios);
    const bool sobrepor = sobreposicaoS > 0 && !cortes.empty();
    if (sobrepor) {
      std::vector<double> pontos;
      for (double c : cortes) pontos.insert(pontos.end(), {c - sobreposicaoS, c});
      cortes = std::move(pontos);
    }
    auto pecas = Segmentar(ctx, ferramentas, caminho, cortes, extensao, pasta, sobrepor ? "trecho" : "peca");
    if (!pecas) return Falha(pecas.error());

    // O que uma peça descarta antes da primeira amostra vem do cabeçalho do fluxo, copiado igual em todas
    // (o pre-skip do Opus; nada no AAC): medido na primeira, vale para as outras.
    auto medida = Sondar(ctx, ferramentas, pasta / pecas->front().arquivo);
    if (!medida) return Falha(medida.error());
    const double descarte = medida->inicioFluxoS - medida->primeiroPacoteS;
    // O primeiro pacote da peça no original, mais o que a peça descarta antes da primeira amostra.
    for (auto& p : *pecas) p.inicioS = std::max(0.0, p.inicioS + original->primeiroPacoteS + descarte);
    if (sobrepor) {
      auto trechos = std::move(*pecas);
      pecas = JuntarTrechos(ctx, ferramentas, trechos, extensao, pasta);
      LimparPecas(pasta, true);
      if (!pecas) return Falha(pecas.error());
    }
    bool cabem = true;
    for (auto& p : *pecas) {
      p.bytes = static_cast<std::int64_t>(std::filesystem::file_size(pasta / p.arquivo, ec));
      if (ec) return Falha(ErroSistema(ec.value(), "stat", (pasta / p.arquivo).string()));
      cabem = cabem && p.bytes <= limiteBytes;
    }
    if (cabem) return *pecas;
  }
  LimparPecas(pasta);
  return Falha("Não foi possível dividir o áudio em partes menores que o limite do motor.");
}

}  // namespace verbeta::referencia
