// Testes dos picos em segundo plano: cálculo e guarda, validade diante da gravação, falhas, nome seguro e fechamento.
#include "nucleo/servico/picos_gravacoes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "nucleo/midia/picos.h"
#include "testes/midia/gravacoes.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Tipo = PicosGravacoes::Consulta::Tipo;

// 64 lowercase hexadecimal digits, so `Chave` uses it directly as the file name.
const std::string kSha(64, 'a');

// Always returns the bare name "ffmpeg" and never fails.
PicosGravacoes::Ffmpeg Sistema() {
  return [](const Ctx&) -> Resultado<fs::path> { return fs::path("ffmpeg"); };
}

// Consulta até sair de "calculando".
PicosGravacoes::Consulta Esperar(PicosGravacoes& picos, const std::string& sha, const fs::path& gravacao) {
  // Polls up to 1500 × 10 ms, about 15 s, and returns the last answer, which can still be
  // `Calculando`, so callers assert on the type.
  auto c = picos.Consultar(sha, gravacao);
  for (int i = 0; i < 1500 && c.tipo == Tipo::Calculando; ++i) {
    std::this_thread::sleep_for(10ms);
    c = picos.Consultar(sha, gravacao);
  }
  return c;
}

// A single file left in the folder shows that the atomic write left no temporary file behind.
// Moving the recording's modification time 1 s past the peaks makes `Validos` false, so
// `Consultar` queues the recording again. The new file is not older than the recording: either it
// was written later, or `calcular` copied the recording's date onto it.
TEST(PicosGravacoes, PedirCalculaEmSegundoPlanoEGuardaNaPasta) {
  teste::PastaTemporaria pasta;
  const fs::path gravacao = pasta / "fala.wav";
  fs::copy_file(teste::Gravacoes::Fala(), gravacao);
  PicosGravacoes picos(Contexto::Raiz(), pasta / "dados" / "picos", Sistema());
  picos.Pedir(kSha, gravacao);
  auto c = Esperar(picos, kSha, gravacao);
  ASSERT_EQ(c.tipo, Tipo::Prontos) << c.motivo;
  EXPECT_EQ(c.arquivo, pasta / "dados" / "picos" / (kSha + ".vbp"));
  auto lidos = LerPicos(teste::LerArquivo(c.arquivo));
  ASSERT_TRUE(lidos) << lidos.error().texto();
  EXPECT_EQ(lidos->Maximos.size(), 600u);
  // Nada de temporário deixado na pasta.
  EXPECT_EQ(teste::ListarPasta(pasta / "dados" / "picos"), kSha + ".vbp");

  // A gravação mudou depois dos picos: eles são calculados de novo.
  const auto antes = fs::last_write_time(c.arquivo);
  fs::last_write_time(gravacao, antes + 1s);
  EXPECT_EQ(picos.Consultar(kSha, gravacao).tipo, Tipo::Calculando);
  c = Esperar(picos, kSha, gravacao);
  ASSERT_EQ(c.tipo, Tipo::Prontos) << c.motivo;
  EXPECT_GE(fs::last_write_time(c.arquivo), antes + 1s);
}

// A failure stays stored as `Falhou`, so `Consultar` repeats its reason without queuing again.
// Only `Pedir` replaces a failed entry, after the file has been overwritten with real audio.
TEST(PicosGravacoes, GravacaoIlegivelDaOMotivoAteONovoPedido) {
  teste::PastaTemporaria pasta;
  const fs::path lixo = pasta / "lixo.mp3";
  teste::EscreverArquivo(lixo, "isto não é áudio");
  PicosGravacoes picos(Contexto::Raiz(), pasta / "picos", Sistema());
  // Consultar também enfileira o que falta.
  EXPECT_EQ(picos.Consultar(kSha, lixo).tipo, Tipo::Calculando);
  auto c = Esperar(picos, kSha, lixo);
  ASSERT_EQ(c.tipo, Tipo::Indisponivel);
  EXPECT_EQ(c.motivo, "Não foi possível ler o som desta gravação para desenhar a forma de onda.");
  // A falha fica lembrada para as consultas; um novo pedido (abrir o documento de novo) tenta outra vez.
  EXPECT_EQ(picos.Consultar(kSha, lixo).tipo, Tipo::Indisponivel);
  fs::copy_file(teste::Gravacoes::Fala(), lixo, fs::copy_options::overwrite_existing);
  picos.Pedir(kSha, lixo);
  EXPECT_EQ(Esperar(picos, kSha, lixo).tipo, Tipo::Prontos);

  // Gravação ausente (ou um link no lugar dela): o motivo na hora, sem cálculo.
  fs::create_symlink(lixo, pasta / "link.mp3");
  // `lstat` plus `S_ISREG` rejects both the missing path and the symlink before any key lookup, so
  // the fixed reason comes back at once.
  for (const auto& ausente : {pasta / "sumiu.mp3", pasta / "link.mp3"}) {
    c = picos.Consultar(std::string(64, 'b'), ausente);
    EXPECT_EQ(c.tipo, Tipo::Indisponivel) << ausente;
    EXPECT_EQ(c.motivo, "A gravação deste documento não foi encontrada neste computador.") << ausente;
  }
}

TEST(PicosGravacoes, ShaQueNaoEhHexadecimalNaoEscolheOCaminho) {
  PicosGravacoes picos(Contexto::Raiz(), "/dados/picos", Sistema());
  // The first string is 64 bytes (27 + 37), so it would pass a size-only check. Uppercase hex and
  // a short string are not lowercase 64-digit hex either, so all three are hashed into 64 hex
  // digits plus ".vbp" (68 characters) inside the folder.
  for (const std::string& sha : {"../../../../../etc/cron.d/x" + std::string(37, '.'), std::string(64, 'A'), std::string("abc")}) {
    const fs::path arquivo = picos.Arquivo(sha);
    EXPECT_EQ(arquivo.parent_path(), "/dados/picos") << sha;
    EXPECT_EQ(arquivo.filename().string().size(), 64u + 4u) << sha;
    EXPECT_NE(arquivo, picos.Arquivo(kSha));
  }
  EXPECT_EQ(picos.Arquivo(kSha), fs::path("/dados/picos") / (kSha + ".vbp"));
}

TEST(PicosGravacoes, DestruirMataOCalculoEmCurso) {
  teste::PastaTemporaria pasta;
  const auto pid = pasta / "pid";
  // The fake ffmpeg writes the PID of a 100 s sleep and then waits, so a non-empty PID file means
  // the calculation has started.
  const auto lento = teste::EscreverPrograma(pasta / "ffmpeg", "sleep 100 & echo $! > " + pid.string() + "\nwait");
  const fs::path gravacao = pasta / "fala.wav";
  fs::copy_file(teste::Gravacoes::Fala(), gravacao);
  const auto inicio = std::chrono::steady_clock::now();
  {
    PicosGravacoes picos(Contexto::Raiz(), pasta / "picos", [&](const Ctx&) -> Resultado<fs::path> { return lento; });
    picos.Pedir(kSha, gravacao);
    for (int i = 0; i < 500 && teste::LerArquivo(pid).empty(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(teste::LerArquivo(pid).empty());
  }
  // Leaving the scope runs the destructor, which cancels the context and joins the thread. It has
  // to return well before the 100 s sleep would end, and it must leave no peaks file behind.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 20s);
  EXPECT_FALSE(fs::exists(pasta / "picos" / (kSha + ".vbp")));
}

}  // namespace
}  // namespace verbeta
