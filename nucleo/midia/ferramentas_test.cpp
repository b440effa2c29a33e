// Testes do provisionamento das ferramentas: pacotes montados pelos testes, servidos em 127.0.0.1.
#include "nucleo/midia/ferramentas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <thread>

#include "nucleo/midia/download.h"
#include "nucleo/midia/midia_servico.h"
#include "nucleo/midia/registro_ferramentas.h"
#include "testes/midia/gravacoes.h"
#include "testes/midia/pacote_ferramentas.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

using teste::EntradaZip;
using teste::LerArquivo;
using teste::ListarPasta;
using teste::MontarZip;
using teste::ServidorPacotes;
using Resposta = ServidorPacotes::Resposta;
namespace fs = std::filesystem;

// The expected listing of a complete installation, in the space-separated form that ListarPasta
// returns.
constexpr const char* kInstalado = "LICENSE.txt ffmpeg ffprobe libavcodec.so.59 libavformat.so.59 libavutil.so sha256.json";

// Maps each file name to its bytes, so whole installations can be compared before and after an
// operation.
std::map<std::string, std::string> Conteudo(const fs::path& pasta) {
  std::map<std::string, std::string> arquivos;
  for (const auto& e : fs::directory_iterator(pasta)) arquivos[e.path().filename()] = LerArquivo(e.path());
  return arquivos;
}

// Flipping the lowest bit of the last byte keeps the size but changes the SHA-256; the file must
// not be empty.
void TrocarUltimoByte(const fs::path& arquivo) {
  auto bytes = LerArquivo(arquivo);
  bytes.back() ^= 1;
  teste::EscreverArquivo(arquivo, bytes);
}

std::string Sha(std::string_view bytes) {
  Sha256 sha;
  sha.Acrescentar(bytes.data(), bytes.size());
  return sha.Hex();
}

// Troca um byte do conteúdo guardado (sem compressão) de uma entrada: o CRC dela deixa de bater.
std::string Danificar(std::string zip, std::string_view trecho) {
  // Flips a bit in the first occurrence of the marker text, which must appear verbatim in the
  // archive, so the entry must be stored without compression.
  auto pos = zip.find(trecho);
  EXPECT_NE(pos, std::string::npos);
  zip[pos] ^= 1;
  return zip;
}

// Muda o tamanho descomprimido declarado no diretório central para a entrada de nome dado.
std::string DeclararTamanho(std::string zip, std::string_view nome, std::uint32_t tamanho) {
  // Walks each central directory header ("PK\x01\x02"). The name length is the little-endian
  // 16-bit value at offset 28, and the name starts at offset 46. The 4-byte little-endian
  // uncompressed size at offset 24 is overwritten only for the entry with the given name.
  for (auto pos = zip.find("PK\x01\x02"); pos != std::string::npos; pos = zip.find("PK\x01\x02", pos + 4)) {
    const auto n = static_cast<unsigned char>(zip[pos + 28]) | static_cast<unsigned char>(zip[pos + 29]) << 8;
    if (std::string_view(zip).substr(pos + 46, n) != nome) continue;
    for (int i = 0; i < 4; ++i) zip[pos + 24 + i] = static_cast<char>((tamanho >> (8 * i)) & 0xff);
    return zip;
  }
  // Reached only when no header carries that name; the test fails and the archive is returned
  // unchanged.
  ADD_FAILURE() << "entrada não encontrada: " << nome;
  return zip;
}

// Os descritores abertos deste processo, menos os do servidor de teste (que tem conexões vivas).
std::set<std::string> DescritoresAbertos() {
  std::set<std::string> fds;
  // Each entry is a descriptor number plus its link target. Sockets are left out because the
  // server's live connections vary, so comparing two snapshots shows leaked files only.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    auto alvo = fs::read_symlink(e.path(), ec).string();
    if (!alvo.starts_with("socket:")) fds.insert(e.path().filename().string() + " " + alvo);
  }
  return fds;
}

// Keeps only the permission bits, so the modes compare as 0700 or 0600.
mode_t Modo(const fs::path& arquivo) {
  struct stat info {};
  ::stat(arquivo.c_str(), &info);
  return info.st_mode & 0777;
}

// The package is reached through a 302 to an absolute address and then a 301 to a relative one.
// The test then checks the installed files, the registry, the file modes and the progress
// sequence, and runs the real pipeline through the installed tools.
TEST(BaixarFerramentas, InstalaPorRedirecionamentosEAsFerramentasFuncionam) {
  teste::PastaTemporaria raiz;
  const auto dados = raiz / "dados" / "Verbeta";
  ServidorPacotes servidor;
  auto pacote = servidor.Servir("/pacote.zip", teste::PacoteComEmbrulhos());
  servidor.Definir("/inicio", Resposta{.status = 302, .destino = servidor.Endereco("/meio")});
  servidor.Definir("/meio", Resposta{.status = 301, .destino = "/pacote.zip"});
  pacote.Endereco = servidor.Endereco("/inicio");

  std::vector<double> fracoes;
  auto ferramentas = BaixarFerramentas(pacote, Contexto::Raiz(), dados, [&](double f) { fracoes.push_back(f); });
  ASSERT_TRUE(ferramentas) << ferramentas.error().texto();
  // The installation folder name is checked here as the literal "ffmpeg-9.0.2".
  const auto pasta = dados / "ffmpeg-9.0.2";
  EXPECT_EQ(*ferramentas, (Ferramentas{pasta / "ffmpeg", pasta / "ffprobe"}));
  // Only the installation remains in the data folder: the temporary download and the staging
  // folder were removed.
  EXPECT_EQ(ListarPasta(dados), "ffmpeg-9.0.2");
  EXPECT_EQ(ListarPasta(pasta), kInstalado);

  RegistroFerramentas esperado;
  // The registry must list every installed file except itself, each with its own SHA-256.
  for (const auto& [nome, bytes] : Conteudo(pasta))
    if (nome != "sha256.json") esperado[nome] = Sha(bytes);
  EXPECT_EQ(LerArquivo(pasta / "sha256.json"), EscreverRegistro(esperado));
  // Programs are installed as 0700 and libraries as 0600.
  EXPECT_EQ(Modo(pasta / "ffmpeg"), 0700u);
  EXPECT_EQ(Modo(pasta / "libavutil.so"), 0600u);

  // More than two progress calls are expected, never decreasing, starting below one half and
  // ending at exactly 1.0.
  ASSERT_GT(fracoes.size(), 2u);
  EXPECT_TRUE(std::is_sorted(fracoes.begin(), fracoes.end()));
  EXPECT_LT(fracoes.front(), 0.5);
  EXPECT_EQ(fracoes.back(), 1.0);

  // O pipeline roda através da instalação.
  const MidiaServico servico{ferramentas->Ffmpeg, ferramentas->Ffprobe};
  auto ctx = Contexto::Raiz();
  auto midia = servico.Inspecionar(ctx, teste::Gravacoes::Fala());
  ASSERT_TRUE(midia) << midia.error().texto();
  auto saida = servico.Saida(ctx, raiz / "audio");
  ASSERT_TRUE(saida) << saida.error().texto();
  // Saida picks ".ogg" here, the Opus container, from the encoder list of the installed ffmpeg.
  EXPECT_EQ(*saida, raiz / "audio.ogg");
  auto extraido = servico.Extrair(ctx, teste::Gravacoes::Fala(), {}, midia->DuracaoS, *saida);
  EXPECT_TRUE(extraido) << extraido.error().texto();
  EXPECT_TRUE(fs::exists(*saida));
}

// A second call on an intact installation sends no request. Each damage below must make
// ConferirInstalado false, and the next call must download exactly once and restore identical
// contents.
TEST(BaixarFerramentas, ReconfereTudoACadaChamadaEReinstalaOQueMudou) {
  teste::PastaTemporaria raiz;
  const auto dados = raiz / "dados";
  const auto pasta = dados / "ffmpeg-9.0.2";
  ServidorPacotes servidor;
  const auto pacote = servidor.Servir("/pacote.zip", teste::PacoteComEmbrulhos());
  auto ctx = Contexto::Raiz();
  ASSERT_TRUE(BaixarFerramentas(pacote, ctx, dados, {}));
  const auto original = Conteudo(pasta);

  ASSERT_TRUE(BaixarFerramentas(pacote, ctx, dados, {}));
  // The one request counted is the first installation's.
  EXPECT_EQ(servidor.Pedidos(), 1);  // intacta: nenhum pedido

  struct Dano {
    const char* nome;
    std::function<void()> aplicar;
  };
  // Builds a damage that overwrites the registry with the given text.
  auto registroTrocado = [&](std::string texto) { return [=] { teste::EscreverArquivo(pasta / "sha256.json", texto); }; };
  for (const auto& dano : {
           Dano{"um byte de uma biblioteca", [&] { TrocarUltimoByte(pasta / "libavformat.so.59"); }},
           Dano{"um byte do registro", [&] { TrocarUltimoByte(pasta / "sha256.json"); }},
           Dano{"sem registro", [&] { fs::remove(pasta / "sha256.json"); }},
           Dano{"sem o ffprobe", [&] { fs::remove(pasta / "ffprobe"); }},
           Dano{"ffmpeg vazio no registro", registroTrocado(R"({"ffmpeg":"","ffprobe":"x"})")},
           Dano{"nome com pasta no registro",
                registroTrocado(EscreverRegistro({{"ffmpeg", Sha(original.at("ffmpeg"))},
                                                  {"ffprobe", Sha(original.at("ffprobe"))},
                                                  {"sub/libavutil.so", Sha(original.at("libavutil.so"))}}))},
           Dano{"sem a pasta", [&] { fs::remove_all(pasta); }},
       }) {
    // The count is taken before each damage, so each case must add exactly one request.
    const int antes = servidor.Pedidos();
    dano.aplicar();
    // A fresh context is used for the check, independent of the one passed to BaixarFerramentas.
    EXPECT_FALSE(ConferirInstalado(Contexto::Raiz(), pasta)) << dano.nome;
    auto ferramentas = BaixarFerramentas(pacote, ctx, dados, {});
    ASSERT_TRUE(ferramentas) << dano.nome << ": " << ferramentas.error().texto();
    EXPECT_EQ(servidor.Pedidos(), antes + 1) << dano.nome;
    EXPECT_EQ(Conteudo(pasta), original) << dano.nome;
    EXPECT_EQ(ListarPasta(dados), "ffmpeg-9.0.2") << dano.nome;
  }
  // Um arquivo a mais na pasta, fora do registro, não é conferido.
  teste::EscreverArquivo(pasta / "extra.txt", "x");
  // An extra file outside the registry is not checked, so verification still passes.
  EXPECT_TRUE(ConferirInstalado(Contexto::Raiz(), pasta));
}

// Each failure must return its own message, leave only the installation folder in the data folder,
// keep the damaged installation byte for byte, and leak no descriptors.
TEST(BaixarFerramentas, CadaFalhaDaSuaMensagemApagaTemporariosEPreservaAInstalacao) {
  teste::PastaTemporaria raiz;
  const auto dados = raiz / "dados";
  const auto pasta = dados / "ffmpeg-9.0.2";
  ServidorPacotes servidor;
  const auto bom = teste::PacoteComEmbrulhos();
  ASSERT_TRUE(BaixarFerramentas(servidor.Servir("/bom.zip", bom), Contexto::Raiz(), dados, {}));
  // Danificada, a instalação é refeita na próxima chamada; cada falha abaixo deve deixá-la como está.
  TrocarUltimoByte(pasta / "libavutil.so");
  // The snapshot is taken of the damaged installation. Any successful reinstall would change it,
  // so equality after each case shows nothing was replaced.
  const auto antes = Conteudo(pasta);

  auto entradas = teste::EntradasPacote();
  // The added entry is stored uncompressed (false), so its marker text appears in the archive and
  // Danificar can find it.
  entradas.push_back({"ffmpeg-teste/bin/libdanificada.so", "CONTEUDO-QUE-SERA-DANIFICADO", false});
  const auto danificado = Danificar(MontarZip(entradas), "CONTEUDO-QUE-SERA-DANIFICADO");
  // Declares one entry in the central directory as one byte over 300 MiB, just past the size the
  // case name gives as the limit; the bytes themselves are unchanged.
  const auto grande = DeclararTamanho(bom, "ffmpeg-teste/bin/libavutil.so", (300u << 20) + 1);
  // Programs directly under a top-level bin/ and programs with uppercase names are both rejected
  // as a package without the tools.
  const auto binNoTopo = MontarZip({{"bin/ffmpeg", "x"}, {"bin/ffprobe", "y"}});
  const auto maiusculas = MontarZip({{"t/bin/FFMPEG", "x"}, {"t/bin/ffprobe", "y"}});
  const std::string naoZip = "isto não é um arquivo zip";
  const char* kVerificacao = "A preparação de áudio foi interrompida: verificação do download falhou.";
  const char* kIndisponivel = "Download do preparador indisponível. Tente novamente.";
  const char* kSemResposta = "Não foi possível baixar o preparador de áudio. Confira sua conexão.";

  // /laco redirects to itself, which produces the too-many-redirects case.
  servidor.Definir("/laco", Resposta{.status = 302, .destino = "/laco"});
  // The descriptor snapshot is taken before any failing case runs.
  const auto descritores = DescritoresAbertos();
  int numero = 0;
  struct Caso {
    const char* nome;
    Resposta resposta;
    std::string bytesFixados;  // o pacote que o pin descreve
    std::string mensagem;      // vazia: erro do sistema ou do leitor, com o texto dele
    std::string sha = "";      // quando o pin não é o dos bytes fixados
    bool semServidor = false;
  };
  for (const auto& c : {
           // The pinned size is always bytesFixados.size(). "um byte a mais" reads one byte past
           // it, because the download limit is the size plus one, and fails the hash. "termina
           // antes" declares 100 bytes more than it sends, so the body ends early with a System
           // error.
           Caso{"digest diferente", Resposta{.corpo = bom}, bom, kVerificacao, std::string(64, '0')},
           Caso{"um byte a mais", Resposta{.corpo = bom + "x"}, bom, kVerificacao},
           Caso{"206", Resposta{.status = 206, .corpo = bom}, bom, kIndisponivel},
           Caso{"302 sem destino", Resposta{.status = 302, .corpo = bom}, bom, kIndisponivel},
           Caso{"redirecionamento sem fim", Resposta{.status = 302, .destino = "/laco"}, bom, kIndisponivel},
           Caso{"termina antes", Resposta{.corpo = bom, .declarado = bom.size() + 100}, bom, ""},
           Caso{"não é zip", Resposta{.corpo = naoZip}, naoZip, ""},
           Caso{"entrada danificada", Resposta{.corpo = danificado}, danificado, ""},
           Caso{"entrada de mais de 300 MiB", Resposta{.corpo = grande}, grande, "Pacote de mídia inválido."},
           Caso{"bin no topo", Resposta{.corpo = binNoTopo}, binNoTopo, "O pacote não contém os leitores necessários."},
           Caso{"programa em maiúsculas", Resposta{.corpo = maiusculas}, maiusculas,
                "O pacote não contém os leitores necessários."},
           Caso{"sem servidor", Resposta{}, bom, kSemResposta, "", true},
       }) {
    // Each case gets its own path, so responses never carry over between cases.
    const std::string caminho = "/caso-" + std::to_string(numero++);
    servidor.Definir(caminho, c.resposta);
    PacoteFerramentas pacote{c.semServidor ? "http://127.0.0.1:1/pacote.zip" : servidor.Endereco(caminho),
                             c.sha.empty() ? Sha(c.bytesFixados) : c.sha,
                             static_cast<std::int64_t>(c.bytesFixados.size())};
    auto r = BaixarFerramentas(pacote, Contexto::Raiz(), dados, {});
    ASSERT_FALSE(r) << c.nome;
    // An empty expected message means any error of type System with non-empty text.
    if (c.mensagem.empty()) {
      EXPECT_EQ(r.error().tipo(), TipoErro::Sistema) << c.nome << ": " << r.error().texto();
      EXPECT_FALSE(r.error().texto().empty()) << c.nome;
    } else {
      EXPECT_EQ(r.error().texto(), c.mensagem) << c.nome;
    }
    EXPECT_EQ(ListarPasta(dados), "ffmpeg-9.0.2") << c.nome;
    EXPECT_EQ(Conteudo(pasta), antes) << c.nome;
  }
  // Compared after every case has run: no download file or other descriptor stayed open across all
  // these failures.
  EXPECT_EQ(DescritoresAbertos(), descritores);
}

// Entry names with "..", absolute paths or trailing ".." must not write anything outside the data
// folder. The installation ends up holding only ffmpeg, ffprobe, libz.so and the registry.
TEST(BaixarFerramentas, NomesDeEntradaNaoEscapamDaPasta) {
  teste::PastaTemporaria raiz;
  const auto dados = raiz / "dados";
  ServidorPacotes servidor;
  const auto zip = MontarZip({{"../../LICENSE.txt", "fora"},
                              {"/abs/bin/ffmpeg", "a"},
                              {"x/bin/../../../ffprobe", "b"},
                              {"x/bin/sub/../libz.so", "c"},
                              {"x/bin/..", "d"}});
  auto r = BaixarFerramentas(servidor.Servir("/p.zip", zip), Contexto::Raiz(), dados, {});
  ASSERT_TRUE(r) << r.error().texto();
  // Nothing appeared beside the data folder under the test root.
  EXPECT_EQ(ListarPasta(raiz.caminho()), "dados");
  EXPECT_EQ(ListarPasta(dados), "ffmpeg-9.0.2");
  EXPECT_EQ(ListarPasta(dados / "ffmpeg-9.0.2"), "ffmpeg ffprobe libz.so sha256.json");
}

// Another thread cancels the context, either as soon as the first progress call arrives or after
// about 200 ms. The call must return that case's error quickly and leave the data folder empty.
TEST(BaixarFerramentas, CancelarDuranteODownloadVoltaLogoSemDeixarNada) {
  teste::PastaTemporaria raiz;
  const auto dados = raiz / "dados";
  ServidorPacotes servidor;
  const auto bom = teste::PacoteComEmbrulhos();
  struct Caso {
    const char* nome;
    Resposta resposta;
    Erro erro;
  };
  for (const auto& c : {
           Caso{"no corpo", Resposta{.corpo = bom, .travarNoCorpo = true}, Erro::Cancelado()},
           Caso{"antes da resposta", Resposta{.semResposta = true},
                Erro::Mensagem("Não foi possível baixar o preparador de áudio. Confira sua conexão.")},
       }) {
    servidor.Definir("/lento", c.resposta);
    PacoteFerramentas pacote{servidor.Endereco("/lento"), Sha(bom), static_cast<std::int64_t>(bom.size())};
    auto ctx = Contexto::Raiz();
    std::atomic<bool> recebeu = false;
    std::jthread cancelar([&] {
      // Waits up to 20 × 10 ms for the first progress call before cancelling; in the no-response
      // case that call never comes.
      for (int i = 0; i < 20 && !recebeu; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ctx->Cancelar();
    });
    const auto inicio = std::chrono::steady_clock::now();
    auto r = BaixarFerramentas(pacote, ctx, dados, [&](double) { recebeu = true; });
    const auto duracao = std::chrono::steady_clock::now() - inicio;
    ASSERT_FALSE(r) << c.nome;
    // Before any response, cancellation surfaces as the no-connection message, because
    // BaixarArquivo reports every failure before the body that way.
    EXPECT_EQ(r.error(), c.erro) << c.nome;
    // O servidor segura a conexão por 30 s: voltar antes disso é obra do cancelamento.
    EXPECT_LT(duracao, std::chrono::seconds(10)) << c.nome;
    // The data folder may exist but must be empty: the temporary download was removed.
    EXPECT_EQ(ListarPasta(dados), "") << c.nome;
  }
}

// Só a resposta 200 chega a quem grava: outra 2xx é recusada antes do primeiro byte.
TEST(BaixarArquivo, Outra2xxNaoChegaAQuemGrava) {
  // For 203 and 206 neither callback runs. For 200, aoIniciar and aoBloco each run once, since the
  // short body arrives here as a single block, so the count is 2.
  ServidorPacotes servidor;
  for (int status : {203, 206, 200}) {
    servidor.Definir("/p", Resposta{.status = status, .corpo = "conteudo"});
    int chamadas = 0;
    auto r = BaixarArquivo(
        Contexto::Raiz(), servidor.Endereco("/p"), 100, [&] { return ++chamadas, Resultado<void>{}; },
        [&](std::string_view) { return ++chamadas, Resultado<void>{}; });
    EXPECT_EQ(r.has_value(), status == 200) << status;
    EXPECT_EQ(chamadas, status == 200 ? 2 : 0) << status;
  }
}

// Conferir e desempacotar um pacote grande também obedecem ao cancelamento, sem tocar na instalação.
TEST(InstalarPacote, CanceladoNaoInstalaNada) {
  // An already cancelled context makes InstalarPacote return Cancelled and leaves only the zip. A
  // later uncancelled install succeeds, yet verifying with the cancelled context still returns
  // false.
  teste::PastaTemporaria raiz;
  const auto bom = teste::PacoteComEmbrulhos();
  teste::EscreverArquivo(raiz / "pacote.zip", bom);
  auto ctx = Contexto::Raiz();
  ctx->Cancelar();
  auto r = InstalarPacote(ctx, raiz / "pacote.zip", raiz / "ffmpeg-9.0.2", Sha(bom));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Erro::Cancelado());
  EXPECT_EQ(ListarPasta(raiz.caminho()), "pacote.zip");
  EXPECT_FALSE(ConferirInstalado(ctx, raiz / "ffmpeg-9.0.2"));
  ASSERT_TRUE(InstalarPacote(Contexto::Raiz(), raiz / "pacote.zip", raiz / "ffmpeg-9.0.2", Sha(bom)));
  EXPECT_FALSE(ConferirInstalado(ctx, raiz / "ffmpeg-9.0.2"));
  EXPECT_TRUE(ConferirInstalado(Contexto::Raiz(), raiz / "ffmpeg-9.0.2"));
}

// The data folder would sit below a regular file, so CriarPastas fails with a System error before
// any request is sent.
TEST(BaixarFerramentas, PastaDeDadosQueNaoPodeSerCriada) {
  teste::PastaTemporaria raiz;
  teste::EscreverArquivo(raiz / "arquivo", "x");
  ServidorPacotes servidor;
  auto r = BaixarFerramentas(servidor.Servir("/p.zip", "x"), Contexto::Raiz(), raiz / "arquivo" / "dados", {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo(), TipoErro::Sistema);
  EXPECT_EQ(servidor.Pedidos(), 0);
}

// Troca o PATH enquanto vive.
class PathTrocado {
 public:
  // Saves the old PATH and restores it on destruction; an unset PATH is restored as an empty
  // string, not unset.
  explicit PathTrocado(const std::string& novo) : antigo_(std::getenv("PATH") ? std::getenv("PATH") : "") {
    ::setenv("PATH", novo.c_str(), 1);
  }
  ~PathTrocado() { ::setenv("PATH", antigo_.c_str(), 1); }

 private:
  std::string antigo_;
};

// The search skips the folder whose ffmpeg is not executable, the empty entry and the relative
// entry, and finds both programs in "bons". It fails when ffprobe is missing, when ffprobe exits
// with 1, and when the folder does not exist.
TEST(FerramentasDoSistema, AchaNoPathEConfereRodando) {
  teste::PastaTemporaria raiz;
  const auto bons = raiz / "bons";
  const auto soFfmpeg = raiz / "so-ffmpeg";
  const auto quebrados = raiz / "quebrados";
  teste::EscreverPrograma(bons / "ffmpeg", "exit 0");
  teste::EscreverPrograma(bons / "ffprobe", "exit 0");
  teste::EscreverPrograma(soFfmpeg / "ffmpeg", "exit 0");
  teste::EscreverPrograma(quebrados / "ffmpeg", "exit 0");
  teste::EscreverPrograma(quebrados / "ffprobe", "exit 1");
  teste::EscreverArquivo(raiz / "naoexecutavel" / "ffmpeg", "#!/bin/sh\n");

  {
    PathTrocado path((raiz / "naoexecutavel").string() + "::relativo:" + bons.string());
    auto f = FerramentasDoSistema(Contexto::Raiz());
    ASSERT_TRUE(f) << f.error().texto();
    EXPECT_EQ(*f, (Ferramentas{bons / "ffmpeg", bons / "ffprobe"}));
  }
  for (const auto& pasta : {soFfmpeg, quebrados, raiz / "vazia"}) {
    PathTrocado path(pasta.string());
    auto f = FerramentasDoSistema(Contexto::Raiz());
    ASSERT_FALSE(f) << pasta;
    EXPECT_EQ(f.error().texto(), "Preparador de áudio indisponível.") << pasta;
  }
}

// Runs only when no package is pinned. The PATH tools are returned with absolute paths, and the
// data folder is never created.
TEST(BaixarFerramentas, SemPacoteFixadoUsaAsDoSistema) {
  if (PacoteFixado().Fixado()) GTEST_SKIP() << "esta compilação fixa um pacote";
  teste::PastaTemporaria raiz;
  auto f = BaixarFerramentas(Contexto::Raiz(), raiz / "dados", {});
  ASSERT_TRUE(f) << f.error().texto();
  EXPECT_EQ(*f, *FerramentasDoSistema(Contexto::Raiz()));
  EXPECT_TRUE(f->Ffmpeg.is_absolute());
  EXPECT_FALSE(fs::exists(raiz / "dados"));
}

}  // namespace
}  // namespace verbeta
