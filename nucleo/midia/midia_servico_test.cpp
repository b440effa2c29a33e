// Testes do MidiaServico com o ffmpeg e o ffprobe do sistema; programas falsos só onde o real não mostra o caso.
#include "nucleo/midia/midia_servico.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "nucleo/base/sha256.h"
#include "nucleo/midia/picos.h"
#include "testes/midia/gravacoes.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

using teste::EscreverPrograma;
using teste::Gravacoes;
using teste::LerArquivo;

// Bare program names, so the cases using this value run the ffmpeg and ffprobe installed on the
// system instead of fake scripts.
const MidiaServico kSistema{"ffmpeg", "ffprobe"};

// Returns true while the process exists and is not a zombie. The state letter sits two characters
// after the last ')' of /proc/<pid>/stat, and rfind is used because the command name inside the
// parentheses can itself contain ')'. A missing or unreadable entry counts as dead.
bool Vivo(const std::string& pid) {
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string linha;
  if (!std::getline(stat, linha)) return false;
  auto fecha = linha.rfind(')');
  return fecha != std::string::npos && linha.size() > fecha + 2 && linha[fecha + 2] != 'Z';
}

bool MorreLogo(const std::string& pid) {
  // Polls at most 200 times, 10 ms apart, so a killed process gets about two seconds to disappear
  // before the final check decides.
  for (int i = 0; i < 200 && Vivo(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !Vivo(pid);
}

// "codificadorxamostragemxcanais" do primeiro fluxo de áudio.
std::string DescreverAudio(const std::filesystem::path& arquivo) {
  // The output ends in a newline, e.g. "aacx16000x1\n", which is why the expected descriptions
  // below carry one.
  return teste::RodarPrograma("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                          "stream=codec_name,sample_rate,channels", "-of", "csv=p=0:s=x",
                                          arquivo.string()});
}

// Every recording here lasts about 3 s. The digest must equal one computed separately by
// shaArquivo over the same file.
TEST(Inspecionar, GravacoesComAudio) {
  teste::PastaTemporaria pasta;
  // A extensão em maiúsculas vale; o ffprobe reconhece o formato pelo conteúdo.
  auto maiusculas = pasta / "Aula.MP3";
  std::filesystem::copy_file(Gravacoes::Fala(), maiusculas);
  for (const auto& arquivo : {Gravacoes::Fala(), Gravacoes::Video(), maiusculas}) {
    auto midia = kSistema.Inspecionar(Contexto::Raiz(), arquivo);
    ASSERT_TRUE(midia) << arquivo << ": " << midia.error().texto();
    // Arquivo keeps only the final name, without the folder.
    EXPECT_EQ(midia->Arquivo, arquivo.filename().string());
    EXPECT_NEAR(midia->DuracaoS, 3.0, 0.1) << arquivo;
    EXPECT_EQ(midia->SHA256, *shaArquivo(Contexto::Raiz(), arquivo));
  }
}

TEST(Inspecionar, RecusasComAMensagemDeCadaEtapa) {
  teste::PastaTemporaria pasta;
  teste::EscreverArquivo(pasta / "lixo.mp3", "isto não é áudio");
  // A named pipe with a media extension must be turned away as not a media file without being
  // opened for reading, since opening would block with no writer.
  ASSERT_EQ(::mkfifo((pasta / "fila.wav").c_str(), 0600), 0);  // sem escritor: abrir não pode travar
  struct Caso {
    std::filesystem::path arquivo;
    const char* mensagem;
  };
  for (const auto& c : {
           // aula.flac is never created, yet it gets the format message, so the extension is
           // judged before the file is touched. The other cases each fail at a different step:
           // opening the file, the kind of entry, ffprobe's reading, or the audio duration.
           Caso{pasta / "aula.flac", "Formato não suportado. Escolha um arquivo de áudio ou vídeo."},
           Caso{pasta / "nao-existe.mp3", "Não foi possível abrir a mídia original."},
           Caso{Gravacoes::PastaComNomeDeVideo(), "Escolha um arquivo de mídia."},
           Caso{pasta / "fila.wav", "Escolha um arquivo de mídia."},
           Caso{pasta / "lixo.mp3", "Não foi possível conferir este arquivo com o leitor de mídia."},
           Caso{Gravacoes::Mudo(), "Este arquivo não contém áudio com duração válida."},
           Caso{Gravacoes::SemDuracao(), "Este arquivo não contém áudio com duração válida."},
       }) {
    auto midia = kSistema.Inspecionar(Contexto::Raiz(), c.arquivo);
    ASSERT_FALSE(midia) << c.arquivo;
    EXPECT_EQ(midia.error().texto(), c.mensagem) << c.arquivo;
  }
}

// A missing ffprobe gets the same message as a file ffprobe cannot read. Only output that arrives
// but cannot be parsed gets its own message.
TEST(Inspecionar, FerramentaAusenteOuSaidaInvalida) {
  teste::PastaTemporaria pasta;
  // This fake exits normally but prints cut-off JSON.
  auto ruim = EscreverPrograma(pasta / "ffprobe", "echo '{\"format\": '");
  struct Caso {
    std::filesystem::path ffprobe;
    const char* mensagem;
  };
  for (const auto& c : {Caso{pasta / "nao-existe", "Não foi possível conferir este arquivo com o leitor de mídia."},
                        Caso{ruim, "Informações da mídia inválidas."}}) {
    auto midia = MidiaServico{"ffmpeg", c.ffprobe}.Inspecionar(Contexto::Raiz(), Gravacoes::Fala());
    ASSERT_FALSE(midia);
    EXPECT_EQ(midia.error().texto(), c.mensagem);
  }
}

// The path and size stay the same and only the last byte changes. The digest must still differ, so
// it covers the content up to the final byte.
TEST(Inspecionar, GravacaoAlteradaMudaODigesto) {
  teste::PastaTemporaria pasta;
  auto copia = pasta / "fala.wav";
  std::filesystem::copy_file(Gravacoes::Fala(), copia);
  auto antes = kSistema.Inspecionar(Contexto::Raiz(), copia);
  {
    std::fstream f(copia, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(-1, std::ios::end);
    f.put('\x7f');
  }
  auto depois = kSistema.Inspecionar(Contexto::Raiz(), copia);
  ASSERT_TRUE(antes && depois);
  EXPECT_NE(antes->SHA256, depois->SHA256);
}

TEST(Inspecionar, CancelarMataOLeitorDeMidiaEDevolveOCancelamento) {
  teste::PastaTemporaria pasta;
  auto pidArquivo = pasta / "pid";
  // The fake ffprobe starts a background sleep, writes that sleep's pid and waits. The pid
  // therefore names a child of the script, not the process the service launched.
  auto lento = EscreverPrograma(pasta / "ffprobe", "sleep 100 & echo $! > " + pidArquivo.string() + "; wait");
  auto ctx = Contexto::Raiz();
  // Cancels only once the pid file has content, that is, once the fake is surely running.
  std::jthread cancelar([&] {
    while (LerArquivo(pidArquivo).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ctx->Cancelar();
  });
  auto midia = MidiaServico{"ffmpeg", lento}.Inspecionar(ctx, Gravacoes::Fala());
  ASSERT_FALSE(midia);
  EXPECT_EQ(midia.error(), Erro::Cancelado());
  // The thread is joined before the pid is read, so the file has been written by then.
  cancelar.join();
  auto pid = LerArquivo(pidArquivo);
  // echo leaves a newline after the pid. The check shows the cancel reached the backgrounded sleep
  // too, not only the script.
  EXPECT_TRUE(MorreLogo(pid.substr(0, pid.find('\n'))));
}

TEST(Inspecionar, NomeQueComecaPorHifenEhArquivoNaoOpcao) {
  teste::PastaTemporaria pasta;
  std::filesystem::copy_file(Gravacoes::Fala(), pasta / "-i.wav");
  auto anterior = std::filesystem::current_path();
  // Inside the temporary folder, the relative names "-i.wav" and "-y.ogg" look like tool options.
  // Both calls succeeding shows they are passed as file names.
  std::filesystem::current_path(pasta.caminho());
  auto midia = kSistema.Inspecionar(Contexto::Raiz(), "-i.wav");
  // Passes an empty progress function and a 3 s duration; the call is expected to succeed with
  // both.
  auto extraido = kSistema.Extrair(Contexto::Raiz(), "-i.wav", {}, 3, "-y.ogg");
  // The directory is restored before any ASSERT, because a failing ASSERT returns at once and
  // would leave the whole test process in the temporary folder.
  std::filesystem::current_path(anterior);
  ASSERT_TRUE(midia) << midia.error().texto();
  EXPECT_EQ(midia->Arquivo, "-i.wav");
  ASSERT_TRUE(extraido) << extraido.error().texto();
  EXPECT_TRUE(std::filesystem::exists(pasta / "-y.ogg"));
}

TEST(Saida, EscolheOCodificadorPelaListaDoFfmpeg) {
  teste::PastaTemporaria pasta;
  // These fakes print an encoder listing: one with only AAC, one with neither Opus nor AAC, and
  // one that lists Opus but exits with status 1. The last must count as unavailable despite its
  // listing.
  auto soAac = EscreverPrograma(pasta / "so-aac", "echo ' A..... aac                  AAC (Advanced Audio Coding)'");
  auto nenhum = EscreverPrograma(pasta / "nenhum", "echo ' A..... pcm_s16le  PCM'");
  auto quebrado = EscreverPrograma(pasta / "quebrado", "echo ' A..... libopus'; exit 1");
  struct Caso {
    std::filesystem::path ffmpeg;
    std::string esperado;  // o caminho, ou a mensagem
    bool ok;
  };
  for (const auto& c : {
           Caso{"ffmpeg", "/tmp/t/audio.ogg", true},
           Caso{soAac, "/tmp/t/audio.m4a", true},
           Caso{nenhum, "O preparador instalado não possui um codificador de áudio compatível.", false},
           Caso{quebrado, "Preparador de áudio indisponível.", false},
           Caso{pasta / "nao-existe", "Preparador de áudio indisponível.", false},
       }) {
    // "/tmp/t/audio" never exists. Saida only picks the extension from ffmpeg's listing; with the
    // system ffmpeg the expected result is ".ogg".
    auto saida = MidiaServico{c.ffmpeg, "ffprobe"}.Saida(Contexto::Raiz(), "/tmp/t/audio");
    ASSERT_EQ(saida.has_value(), c.ok) << c.ffmpeg;
    EXPECT_EQ(c.ok ? saida->string() : saida.error().texto(), c.esperado) << c.ffmpeg;
  }
}

TEST(Extrair, AudioMonoDe16kHzEmOpusOuAac) {
  teste::PastaTemporaria pasta;
  struct Caso {
    std::filesystem::path original;
    std::string saida, descricao;
  };
  // O Opus é sempre decodificado a 48 kHz, então o ffprobe não mostra os 16 kHz dele.
  for (const auto& c : {Caso{Gravacoes::Fala(), "audio.ogg", "opusx48000x1\n"},
                        Caso{Gravacoes::Video(), "audio.m4a", "aacx16000x1\n"}}) {
    std::vector<double> fracoes;
    // The 3 passed as the duration matches the recordings' length, and the fractions are measured
    // against it.
    auto ok = kSistema.Extrair(Contexto::Raiz(), c.original, [&](double f) { fracoes.push_back(f); }, 3,
                               pasta / c.saida);
    ASSERT_TRUE(ok) << ok.error().texto();
    ASSERT_FALSE(fracoes.empty());
    // The last fraction is exactly 1.0, and nothing before it goes above 0.99.
    EXPECT_EQ(fracoes.back(), 1.0);
    for (std::size_t i = 0; i + 1 < fracoes.size(); ++i) EXPECT_LE(fracoes[i], 0.99);
    EXPECT_EQ(DescreverAudio(pasta / c.saida), c.descricao);
  }
}

TEST(Extrair, ProgressoArgumentosEFimComUmFfmpegFalso) {
  teste::PastaTemporaria pasta;
  auto argsArquivo = pasta / "args";
  // The fake records each argument on its own line and prints progress lines. It then writes
  // "audio" into its last argument, which is the output path.
  auto falso = EscreverPrograma(pasta / "ffmpeg",
                                "for a; do echo \"$a\"; done > " + argsArquivo.string() +
                                    "\nprintf 'frame=1\\nout_time_us=50000000\\r\\nout_time_us=N/A\\n'"
                                    "\nprintf 'out_time_us=999999999999\\nprogress=end\\n'"
                                    "\nfor a; do saida=\"$a\"; done; echo audio > \"$saida\"");
  std::vector<double> fracoes;
  auto saida = pasta / "audio.m4a";
  auto ok = MidiaServico{falso, "ffprobe"}.Extrair(Contexto::Raiz(), "/g/original.mp4",
                                                    [&](double f) { fracoes.push_back(f); }, 100, saida);
  ASSERT_TRUE(ok) << ok.error().texto();
  EXPECT_EQ(fracoes, (std::vector<double>{0.5, 0.0, 0.99, 1.0}));
  // The ".m4a" output selects aac at 32k. The output path comes last, after "-progress pipe:1",
  // which is the stream the progress lines above are read from.
  EXPECT_EQ(LerArquivo(argsArquivo),
            "-nostdin\n-hide_banner\n-loglevel\nerror\n-y\n-i\n/g/original.mp4\n-map\n0:a:0\n-vn\n-ac\n1\n-ar\n16000\n"
            "-c:a\naac\n-b:a\n32k\n-progress\npipe:1\n-nostats\n" +
                saida.string() + "\n");
  // On success the file the tool wrote is kept.
  EXPECT_EQ(LerArquivo(saida), "audio\n");
}

TEST(Extrair, FalhaApagaASaida) {
  teste::PastaTemporaria pasta;
  // This fake writes a partial output to its last argument, then exits 1.
  auto falha = EscreverPrograma(pasta / "ffmpeg", "for a; do s=\"$a\"; done; echo parcial > \"$s\"; exit 1");
  struct Caso {
    MidiaServico servico;
    std::filesystem::path original;
    const char* mensagem;
  };
  for (const auto& c : {
           // Covers three ways to fail: a tool that exits 1 after writing, the system ffmpeg on
           // the Mudo recording, and a tool that cannot be started, which has its own message.
           // Each must leave no output behind and never report progress.
           Caso{MidiaServico{falha, "ffprobe"}, Gravacoes::Fala(), "Não foi possível extrair o áudio deste arquivo."},
           Caso{kSistema, Gravacoes::Mudo(), "Não foi possível extrair o áudio deste arquivo."},
           Caso{MidiaServico{pasta / "nao-existe", "ffprobe"}, Gravacoes::Fala(),
                "Não foi possível iniciar a preparação do áudio."},
       }) {
    int chamadas = 0;
    auto ok = c.servico.Extrair(Contexto::Raiz(), c.original, [&](double) { ++chamadas; }, 3, pasta / "audio.ogg");
    ASSERT_FALSE(ok);
    EXPECT_EQ(ok.error().texto(), c.mensagem);
    EXPECT_FALSE(std::filesystem::exists(pasta / "audio.ogg"));
    EXPECT_EQ(chamadas, 0);
  }
}

TEST(Extrair, CancelarMataOFfmpegApagaASaidaEDevolveOCancelamento) {
  teste::PastaTemporaria pasta;
  auto pidArquivo = pasta / "pid";
  // The fake writes a partial output, backgrounds a sleep, records its pid and prints one progress
  // line (1 s of 3). Then it waits.
  auto lento = EscreverPrograma(pasta / "ffmpeg", "for a; do s=\"$a\"; done; echo parcial > \"$s\"\n"
                                                  "sleep 100 & echo $! > " +
                                                      pidArquivo.string() + "\necho out_time_us=1000000\nwait");
  auto ctx = Contexto::Raiz();
  auto saida = pasta / "audio.ogg";
  // The cancel comes from inside the progress function, on the calling thread. It still has to
  // kill the tool and its backgrounded sleep, and delete the partial file.
  auto ok = MidiaServico{lento, "ffprobe"}.Extrair(ctx, Gravacoes::Fala(), [&](double) { ctx->Cancelar(); }, 3, saida);
  ASSERT_FALSE(ok);
  EXPECT_EQ(ok.error(), Erro::Cancelado());
  EXPECT_FALSE(std::filesystem::exists(saida));
  auto pid = LerArquivo(pidArquivo);
  EXPECT_TRUE(MorreLogo(pid.substr(0, pid.find('\n'))));
}

TEST(CalcularPicos, TrechosBaixoEAltoDeUmaGravacaoDecodificada) {
  auto arquivo = kSistema.CalcularPicos(Contexto::Raiz(), Gravacoes::BaixoAltoBaixo());
  ASSERT_TRUE(arquivo) << arquivo.error().texto();
  auto picos = LerPicos(*arquivo);
  ASSERT_TRUE(picos) << picos.error().texto();
  EXPECT_EQ(picos->PorSegundo, 200u);
  // 3 s a 200 por segundo, mais o enchimento do último quadro AAC.
  ASSERT_GE(picos->Maximos.size(), 600u);
  EXPECT_LE(picos->Maximos.size(), 610u);
  // Longe das bordas dos trechos (o codificador espalha um pouco cada mudança): 1% e 90% da escala.
  for (std::size_t b = 20; b < 580; ++b) {
    // The switches fall at buckets 200 (1 s) and 400 (2 s). Twenty buckets, 0.1 s, on each side of
    // them are left unchecked.
    if (b >= 180 && b < 220) continue;
    if (b >= 380 && b < 420) continue;
    const bool alto = b >= 200 && b < 400;
    // Loud buckets must reach past ±100 on the -127..127 scale, while quiet ones stay within ±3.
    if (alto) {
      EXPECT_GE(picos->Maximos[b], 100) << b;
      EXPECT_LE(picos->Minimos[b], -100) << b;
    } else {
      EXPECT_LE(picos->Maximos[b], 3) << b;
      EXPECT_GE(picos->Minimos[b], -3) << b;
    }
  }
}

// Every case whose sound cannot be decoded shares one message, even a missing file, which
// Inspecionar reports differently. Only a tool that cannot be started gets "unavailable".
TEST(CalcularPicos, GravacaoSemSomLegivelOuFerramentaAusente) {
  teste::PastaTemporaria pasta;
  teste::EscreverArquivo(pasta / "lixo.mp3", "isto não é áudio");
  const std::string semSom = "Não foi possível ler o som desta gravação para desenhar a forma de onda.";
  struct Caso {
    MidiaServico servico;
    std::filesystem::path original;
    std::string mensagem;
  };
  for (const auto& c : {
           Caso{kSistema, pasta / "lixo.mp3", semSom},
           Caso{kSistema, Gravacoes::Mudo(), semSom},
           Caso{kSistema, pasta / "nao-existe.wav", semSom},
           // Um "ffmpeg" que escreve outra coisa na saída: parado no primeiro pedaço, não lido até o fim.
           Caso{MidiaServico{EscreverPrograma(pasta / "ffmpeg-texto", "echo isto não é WAV; exec sleep 100"), "ffprobe"},
                Gravacoes::Fala(), semSom},
           Caso{MidiaServico{pasta / "nao-existe", "ffprobe"}, Gravacoes::Fala(), "Preparador de áudio indisponível."},
       }) {
    auto arquivo = c.servico.CalcularPicos(Contexto::Raiz(), c.original);
    ASSERT_FALSE(arquivo) << c.original;
    EXPECT_EQ(arquivo.error().texto(), c.mensagem) << c.original;
  }
}

TEST(CalcularPicos, CancelarMataOFfmpegEDevolveOCancelamento) {
  teste::PastaTemporaria pasta;
  auto pidArquivo = pasta / "pid";
  auto lento = EscreverPrograma(pasta / "ffmpeg", "sleep 100 & echo $! > " + pidArquivo.string() + "\nwait");
  auto ctx = Contexto::Raiz();
  std::jthread cancelar([&] {
    // Waits at most 500 × 10 ms = 5 s for the pid, then cancels anyway, so a fake that never
    // starts cannot hang the test.
    for (int i = 0; i < 500 && LerArquivo(pidArquivo).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ctx->Cancelar();
  });
  // The fake never writes to its standard output, so only the cancel can end this call.
  auto arquivo = MidiaServico{lento, "ffprobe"}.CalcularPicos(ctx, Gravacoes::Fala());
  ASSERT_FALSE(arquivo);
  EXPECT_EQ(arquivo.error(), Erro::Cancelado());
  auto pid = LerArquivo(pidArquivo);
  EXPECT_TRUE(MorreLogo(pid.substr(0, pid.find('\n'))));
}

}  // namespace
}  // namespace verbeta
