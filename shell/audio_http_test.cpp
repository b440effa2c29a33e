// O endpoint de áudio por HTTP de verdade: faixas, estados, cabeçalhos, condicionais e a janela.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "app/condicionais.h"
#include "app/faixas_padrao.h"
#include "nucleo/documento/repositorio.h"
#include "nucleo/midia/picos.h"
#include "shell/servidor_teste.h"
#include "testes/midia/gravacoes.h"
#include "testes/suporte/documentos.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
// kMiB is 1,048,576 bytes, the cap the server puts on a reply for ordinary clients. So with a
// longer file and no range end, the cases below expect end = start + kMiB - 1.
constexpr std::int64_t kMiB = 1 << 20;

// Each test gets its own server and client. Registrar goes through the app's real open-document
// path, so every audio URL is one the app itself issued.
class AudioHttp : public ::testing::Test {
 protected:
  // Abre um documento cuja gravação tem esse conteúdo; devolve a URL do áudio.
  std::string Registrar(const std::string& nome, const std::string& conteudo, const std::string& sha256 = {}) {
    fs::path gravacao = s.t.pasta / nome;
    teste::EscreverArquivo(gravacao, conteudo);
    Documento d = teste::DocumentoValido();
    // The counter gives each registration a distinct ID (doc_1, doc_2, ...). Registering several
    // times in one test therefore saves separate .vbt files instead of overwriting one.
    d.ID = "doc_" + std::to_string(++documentos);
    // The media digest is only overridden when a test passes one. The peaks test gives each
    // recording its own 64-character value.
    if (!sha256.empty()) d.Midia.SHA256 = sha256;
    EXPECT_TRUE(Repositorio(s.t.pasta / "docs").Salvar(gravacao.string(), d));
    // Queues the saved .vbt path as the test dialogs' next answer. AbrirDocumento is then called
    // with an empty path, so the document it opens comes from that answer.
    s.t.anfitriao.dialogos.respostas.push_back(std::vector<std::string>{(s.t.pasta / "docs" / (d.ID + ".vbt")).string()});
    auto aberto = s.t.app->AbrirDocumento("");
    // On failure the EXPECT records it and an empty URL comes back, so the caller's own assertions
    // fail instead of the fixture aborting.
    EXPECT_TRUE(aberto && *aberto && !(*aberto)->audioUrl.empty());
    return aberto && *aberto ? (*aberto)->audioUrl : std::string();
  }
  // Deterministic bytes where a slice at the wrong offset won't match: byte 1 is 7, and byte 251
  // is (1757 + 1) & 0xff = 222 because of the extra step every 251 bytes.
  static std::string Padrao(std::size_t tamanho) {
    std::string s(tamanho, '\0');
    for (std::size_t i = 0; i < tamanho; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return s;
  }

  teste::ServidorDeTeste s;
  // Members initialize in declaration order, so the client must stay after the server it is built
  // from.
  httplib::Client c = s.Cliente();
  int documentos = 0;
};

TEST_F(AudioHttp, FaixasValidasRespondem206ComNoMaximoUmMiB) {
  const std::string grande = Padrao(5 * kMiB), medio = Padrao(2000), pequeno = Padrao(1000);
  struct Caso {
    const std::string* conteudo;
    const char* range;  // nullptr: sem Range
    std::int64_t inicio, fim;
  };
  // Traced cases: "bytes=-500" on 2000 bytes is the last 500 (1500-1999). "bytes=-5000" and an end
  // past the file clamp to 0-1999. "bytes=4194304-" starts 1 MiB before the end of the 5 MiB file,
  // so the cap and the file end meet at 5242879.
  const Caso casos[] = {
      {&grande, nullptr, 0, kMiB - 1},           {&pequeno, nullptr, 0, 999},
      {&grande, "bytes=1000-", 1000, 1000 + kMiB - 1}, {&grande, "bytes=0-0", 0, 0},
      {&medio, "bytes=-500", 1500, 1999},        {&medio, "bytes=-5000", 0, 1999},
      {&medio, "bytes=0-99999999", 0, 1999},     {&grande, "bytes=+5-9", 5, 9},
      {&grande, "bytes=4194304-", 4194304, 5 * kMiB - 1},
  };
  for (const auto& caso : casos) {
    // A new document per case keeps the same file name. Content-Type therefore stays audio/mpeg,
    // and the stat below reads the file just rewritten.
    std::string url = Registrar("gravacao.mp3", *caso.conteudo);
    httplib::Headers h;
    if (caso.range) h.emplace("Range", caso.range);
    auto r = c.Get(url, h);
    ASSERT_TRUE(r);
    std::string rotulo = caso.range ? caso.range : "(sem Range)";
    // Even the case without a Range header expects 206 with a Content-Range, not 200.
    EXPECT_EQ(r->status, 206) << rotulo;
    EXPECT_EQ(r->get_header_value("Content-Range"), "bytes " + std::to_string(caso.inicio) + "-" + std::to_string(caso.fim) +
                                                        "/" + std::to_string(caso.conteudo->size()))
        << rotulo;
    EXPECT_EQ(r->body, caso.conteudo->substr(caso.inicio, caso.fim - caso.inicio + 1)) << rotulo;
    EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(caso.fim - caso.inicio + 1));
    EXPECT_EQ(r->get_header_value("Accept-Ranges"), "bytes");
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(r->get_header_value("Content-Type"), "audio/mpeg");
    struct stat st{};
    stat((s.t.pasta / "gravacao.mp3").c_str(), &st);
    // Last-Modified must be the file's mtime in HTTP date form, as produced by the app's own
    // DataHttp.
    EXPECT_EQ(r->get_header_value("Last-Modified"), DataHttp(st.st_mtime));
  }
}

TEST_F(AudioHttp, FaixasInvalidasRespondem416) {
  std::string url = Registrar("a.wav", Padrao(2000));
  for (const char* range : {"bytes=5-3", "bytes=2000-", "bytes=-0", "bytes=-", "bytes=abc-", "bytes= 0-", "Bytes=0-",
                            "bytes=0-10,20-30", "items=1-2"}) {
    auto r = c.Get(url, {{"Range", range}});
    ASSERT_TRUE(r) << range;
    EXPECT_EQ(r->status, 416) << range;
    EXPECT_EQ(r->get_header_value("Content-Range"), "bytes */2000") << range;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store") << range;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=utf-8") << range;
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << range;
    EXPECT_EQ(r->body, "Intervalo de áudio inválido.\n") << range;
  }
}

TEST_F(AudioHttp, ArquivoVazioHeadEMetodos) {
  std::string vazio = Registrar("vazio.ogg", "");
  auto r = c.Get(vazio);
  EXPECT_EQ(r->status, 416);
  EXPECT_EQ(r->get_header_value("Content-Range"), "bytes */0");
  r = c.Head(vazio);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Length"), "0");

  std::string url = Registrar("b.ogg", Padrao(3 * kMiB));
  r = c.Head(url);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(3 * kMiB));
  EXPECT_EQ(r->get_header_value("Content-Type"), "audio/ogg");
  EXPECT_EQ(r->get_header_value("Accept-Ranges"), "bytes");
  EXPECT_FALSE(r->get_header_value("Last-Modified").empty());
  EXPECT_TRUE(r->body.empty());
  // A single range on HEAD gives the same 206 headers as GET, with no body.
  r = c.Head(url, {{"Range", "bytes=10-19"}});
  EXPECT_EQ(r->status, 206);
  EXPECT_EQ(r->get_header_value("Content-Range"), "bytes 10-19/" + std::to_string(3 * kMiB));
  // Várias faixas num HEAD: as regras comuns, 206 em multipart/byteranges com o tamanho do corpo que iria.
  r = c.Head(url, {{"Range", "bytes=0-9,100-199"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 206);
  const std::string tipo = r->get_header_value("Content-Type");
  ASSERT_TRUE(tipo.starts_with("multipart/byteranges; boundary=")) << tipo;
  // The boundary is read from the Content-Type. tamanhoMultipart recomputes, from the ranges, the
  // file size, the part type and that boundary, the exact body length a GET would send.
  const std::string fronteira = tipo.substr(tipo.find('=') + 1);
  EXPECT_EQ(r->get_header_value("Content-Length"),
            std::to_string(tamanhoMultipart({{0, 9}, {100, 199}}, 3 * kMiB, "audio/ogg", fronteira)));
  EXPECT_FALSE(r->has_header("Content-Range"));
  EXPECT_TRUE(r->body.empty());
  EXPECT_EQ(c.Head(url, {{"Range", "bytes=0-,0-"}})->status, 200);  // somam mais que o arquivo

  // Every method other than GET and HEAD gets 405 with a text body. The body "x" shows that
  // sending content does not change the answer.
  for (const char* metodo : {"POST", "PUT", "DELETE", "PATCH"}) {
    httplib::Request req;
    req.method = metodo;
    req.path = url;
    req.body = "x";
    auto resposta = c.send(req);
    ASSERT_TRUE(resposta) << metodo;
    EXPECT_EQ(resposta->status, 405) << metodo;
    EXPECT_EQ(resposta->body, "Método não permitido.\n") << metodo;
    EXPECT_EQ(resposta->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  }
}

TEST_F(AudioHttp, PicosNoEnderecoDoAudio202EnquantoCalculaDepoisOArquivoOuOMotivo) {
  // Pede até sair do 202, que vem vazio e com o tempo de espera.
  auto pedir = [&](const std::string& url) {
    auto r = c.Get(url + "/picos");
    // Polls at most 600 times, 50 ms apart (about 30 s), while the status is 202. Every 202 must
    // carry Retry-After: 1 and an empty body.
    for (int i = 0; i < 600 && r && r->status == 202; ++i) {
      EXPECT_EQ(r->get_header_value("Retry-After"), "1");
      EXPECT_TRUE(r->body.empty());
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      r = c.Get(url + "/picos");
    }
    return r;
  };
  std::string url = Registrar("baixo-alto-baixo.m4a", teste::LerArquivo(teste::Gravacoes::BaixoAltoBaixo()),
                              std::string(64, 'c'));
  auto r = pedir(url);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(r->get_header_value("Content-Type"), "application/octet-stream");
  EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
  auto picos = LerPicos(r->body);
  ASSERT_TRUE(picos) << picos.error().texto();
  // At least 600 peaks. Index 100 must be nearly silent (≤ 3) and index 300 loud (≥ 100), as the
  // low-high-low recording requires.
  ASSERT_GE(picos->Maximos.size(), 600u);
  EXPECT_LE(picos->Maximos[100], 3);
  EXPECT_GE(picos->Maximos[300], 100);
  // HEAD descreve o mesmo arquivo; um Range não corta os picos.
  auto head = c.Head(url + "/picos");
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(r->body.size()));
  EXPECT_TRUE(head->body.empty());
  // A Range header on the peaks endpoint still returns the whole peaks body.
  EXPECT_EQ(c.Get(url + "/picos", {{"Range", "bytes=0-3"}})->body, r->body);

  // Uma gravação que não se decodifica: o motivo em texto, como o áudio responde os seus erros.
  url = Registrar("lixo.mp3", "isto não é áudio", std::string(64, 'd'));
  r = pedir(url);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(r->body, "Não foi possível ler o som desta gravação para desenhar a forma de onda.\n");
  // Apagada depois de aberta.
  fs::remove(s.t.pasta / "lixo.mp3");
  r = c.Get(url + "/picos");
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(r->body, "A gravação deste documento não foi encontrada neste computador.\n");

  // Um endereço vencido: o motivo que a faixa mostra, em português (o áudio mantém o seu 404 de sempre).
  EXPECT_EQ(c.Get("/audio/" + std::string(32, '0') + "/picos")->body, "Não foi possível carregar a forma de onda.\n");
  EXPECT_EQ(c.Get("/audio/" + std::string(32, '0'))->body, "404 page not found\n");
  httplib::Request post;
  post.method = "POST";
  post.path = url + "/picos";
  post.body = "x";
  EXPECT_EQ(c.send(post)->status, 405);
}

TEST_F(AudioHttp, CaminhosSemGravacaoRespondem404) {
  std::string antigo = Registrar("a.mp3", Padrao(10));
  std::string atual = Registrar("b.mp3", Padrao(10));
  // Each path gets the generic 404: the bare prefix, an unknown token, the first document's URL
  // after the second was opened, a suffix other than /picos, an unrelated path, and /audio without
  // a slash.
  for (const std::string& caminho : {std::string("/audio/"), std::string("/audio/") + std::string(32, 'a'), antigo,
                                     atual + "/x", std::string("/outra/coisa"), std::string("/audio")}) {
    auto r = c.Get(caminho);
    ASSERT_TRUE(r) << caminho;
    EXPECT_EQ(r->status, 404) << caminho;
    EXPECT_EQ(r->body, "404 page not found\n") << caminho;
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
  }
  // Even the current URL becomes 404 once its file is gone.
  fs::remove(s.t.pasta / "b.mp3");
  EXPECT_EQ(c.Get(atual)->status, 404);
}

TEST_F(AudioHttp, CondicionaisEIfRange) {
  std::string url = Registrar("c.mp3", Padrao(5000));
  // The future date is an hour ahead of now, so it is later than the mtime of the file just
  // written. The fixed 1994 date is earlier.
  const std::string futuro = DataHttp(std::time(nullptr) + 3600), passado = "Sun, 06 Nov 1994 08:49:37 GMT";
  const std::tuple<const char*, std::string, int> casos[] = {
      {"If-Range", passado, 206},            // validador velho: a faixa vale assim mesmo
      {"If-Modified-Since", futuro, 304},    {"If-Modified-Since", passado, 206},
      {"If-None-Match", "*", 304},           {"If-None-Match", "\"abc\"", 206},
      {"If-Match", "\"abc\"", 412},          {"If-Match", "*", 206},
      {"If-Unmodified-Since", passado, 412}, {"If-Unmodified-Since", futuro, 206},
  };
  // Each case pairs Range 100-199 with one conditional header. A 206 must carry exactly the 100
  // bytes of the range; 304 and 412 mean the precondition decided first.
  for (const auto& [nome, valor, status] : casos) {
    auto r = c.Get(url, {{"Range", "bytes=100-199"}, {nome, valor}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, status) << nome << ": " << valor;
    if (status == 206) {
      EXPECT_EQ(r->body.size(), 100u) << nome;
    }
  }
}

TEST_F(AudioHttp, TipoPeloConteudoQuandoAExtensaoNaoDiz) {
  // With no extension to go by, content starting with "OggS" is sent as application/ogg. An
  // unknown extension with unrecognized content falls back to application/octet-stream.
  std::string url = Registrar("gravacao-sem-extensao", std::string("OggS\0\x02", 6) + Padrao(100));
  EXPECT_EQ(c.Get(url)->get_header_value("Content-Type"), "application/ogg");
  url = Registrar("gravacao.desconhecida", Padrao(100));
  EXPECT_EQ(c.Get(url)->get_header_value("Content-Type"), "application/octet-stream");
}

TEST_F(AudioHttp, AJanelaRecebeOArquivoInteiroEFaixasAbertasAteOFim) {
  // The extra 17 bytes over 3 MiB make a capped answer plainly differ from the whole file.
  const std::string conteudo = Padrao(3 * kMiB + 17);
  std::string url = Registrar("d.mp4", conteudo);
  // A User-Agent ending in "Verbeta" is treated as the window. It gets 200 with the whole file,
  // and an open range runs to the last byte with no 1 MiB cap.
  httplib::Headers janela{{"User-Agent", "Mozilla/5.0 AppleWebKit/605.1.15 (KHTML, like Gecko) Verbeta"}};
  auto r = c.Get(url, janela);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, conteudo);
  EXPECT_EQ(r->get_header_value("Content-Type"), "video/mp4");

  janela.emplace("Range", "bytes=1000-");
  r = c.Get(url, janela);
  EXPECT_EQ(r->status, 206);
  EXPECT_EQ(r->get_header_value("Content-Range"), "bytes 1000-" + std::to_string(conteudo.size() - 1) + "/" +
                                                      std::to_string(conteudo.size()));
  EXPECT_EQ(r->body, conteudo.substr(1000));

  // Os outros clientes continuam com o corte de 1 MiB.
  r = c.Get(url, {{"Range", "bytes=1000-"}});
  EXPECT_EQ(r->body.size(), static_cast<std::size_t>(kMiB));
}

}  // namespace
}  // namespace verbeta
