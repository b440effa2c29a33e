// Testes do repositório: montagem, gravação com índice, abertura por id e por caminho, e falhas sem efeito.
#include "nucleo/documento/repositorio.h"

#include <sys/stat.h>

#include <functional>

#include <gtest/gtest.h>

#include "nucleo/documento/documento_json.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;

// An empty transcription result still builds a valid document, and a result whose segment names an
// unknown speaker comes back with a failed validation.
TEST(MontarDocumento, VaziosViramColchetesEFalanteDesconhecidoFalha) {
  NovoTrabalho novo{"Entrevista 3", "academico", std::nullopt, std::nullopt, false, std::nullopt};
  // The 64-character hash passes the header rule, which checks only the hash length and not its
  // characters.
  auto montado = MontarDocumento("abc", "e.wav", std::string(64, 'f'), 12.5, novo, ResultadoTranscricao{});
  ASSERT_TRUE(montado.Validacao);
  // A freshly built document has the same creation and update time, and the trailing "Z" marks the
  // time as UTC.
  EXPECT_EQ(montado.Doc.CriadoEm, montado.Doc.AtualizadoEm);
  EXPECT_EQ(montado.Doc.CriadoEm.back(), 'Z');
  auto texto = *CodificarDocumento(montado.Doc);
  // Absent metadata and segments are encoded as an empty object and an empty list rather than
  // being left out or written as null.
  EXPECT_NE(texto.find("\"metadados\": {},"), std::string::npos);
  EXPECT_NE(texto.find("\"segmentos\": []"), std::string::npos);

  ResultadoTranscricao ruim;
  // The only speaker has ID "a", but the segment below refers to "b", so segment validation fails
  // even though the speaker list itself is valid.
  ruim.Falantes = std::vector<Falante>{{"a", "A", ""}};
  ruim.Segmentos = std::vector<Segmento>{{"s", "b", 0, 1, "x", {}, false}};
  auto invalido = MontarDocumento("abc", "e.wav", std::string(64, 'f'), 12.5, novo, ruim);
  ASSERT_FALSE(invalido.Validacao);
  EXPECT_EQ(invalido.Validacao.error().texto(), "Falas inválidas no resultado.");
}

// Three saves with two IDs: the third save reuses doc_1, so its file and index entry are replaced
// while doc_2's entry stays as it was.
TEST(Repositorio, SalvarCriaPastasEIndiceESubstituiMantendoOutrasEntradas) {
  teste::PastaTemporaria raiz;
  Repositorio repo(raiz / "Documentos" / "Verbeta");
  Documento a = teste::DocumentoValido();
  ASSERT_TRUE(repo.Salvar("/gravacoes/a.mp3", a));
  Documento b = a;
  b.ID = "doc_2";
  ASSERT_TRUE(repo.Salvar("/gravacoes/b.mp3", b));
  a.Titulo = "Novo título";
  ASSERT_TRUE(repo.Salvar("/gravacoes/a2.mp3", a));

  // The listing holds only one .vbt file per ID plus the index, so the saves leave no other files
  // behind in the folder.
  EXPECT_EQ(teste::ListarPasta(repo.Pasta()), "doc_1.vbt doc_2.vbt indice.json");
  // The index is indented JSON keyed by document ID, in key order, with no final newline; each
  // entry records the origin and title of the latest save.
  EXPECT_EQ(teste::LerArquivo(repo.Pasta() / "indice.json"), R"({
  "doc_1": {
    "original": "/gravacoes/a2.mp3",
    "titulo": "Novo título",
    "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
  },
  "doc_2": {
    "original": "/gravacoes/b.mp3",
    "titulo": "Audiência de instrução",
    "sha256": "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
  }
})");
  // Opening by ID returns the document exactly as last saved, together with the origin recorded in
  // the index.
  auto aberto = repo.Abrir("doc_1");
  ASSERT_TRUE(aberto);
  EXPECT_EQ(aberto->Original, "/gravacoes/a2.mp3");
  EXPECT_EQ(aberto->Doc, a);
}

// An index that cannot be parsed blocks both saving and opening; the save writes no .vbt file, and
// the index bytes are left untouched.
TEST(Repositorio, IndiceQuebradoImpedeSalvarEAbrirSemGravarNada) {
  teste::PastaTemporaria raiz;
  Repositorio repo(raiz.caminho());
  teste::EscreverArquivo(raiz / "indice.json", "{\"doc_1\": ");
  auto salvo = repo.Salvar("/x.mp3", teste::DocumentoValido());
  ASSERT_FALSE(salvo);
  EXPECT_EQ(teste::ListarPasta(raiz.caminho()), "indice.json");

  teste::EscreverArquivo(raiz / "outro.vbt", *CodificarDocumento(teste::DocumentoValido()));
  // The document in outro.vbt is valid, but opening still fails because the folder's index is read
  // and cannot be parsed.
  EXPECT_FALSE(Repositorio::AbrirArquivo(raiz / "outro.vbt"));
  EXPECT_EQ(teste::LerArquivo(raiz / "indice.json"), "{\"doc_1\": ");
}

TEST(Repositorio, DocumentoInvalidoNaoEGravado) {
  teste::PastaTemporaria raiz;
  Documento d = teste::DocumentoValido();
  // Validation runs before anything is written, so a rejected document leaves the folder empty.
  d.Versao = 2;
  auto r = Repositorio(raiz.caminho()).Salvar("/x", d);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "Documento inválido ou de uma versão incompatível.");
  EXPECT_EQ(teste::ListarPasta(raiz.caminho()), "");
}

// IDs are checked before any file access, so a folder that does not exist still produces the ID
// message rather than a system error.
TEST(Repositorio, AbrirRecusaIdentificadoresSemTocarNoDisco) {
  Repositorio repo("/nao/existe");
  for (const char* id : {"../doc", "a/b", "..", "", "x.vbt"}) {
    auto r = repo.Abrir(id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), "Identificador de documento inválido.") << id;
  }
  // 101 characters is one more than the 100 that IdentificadorValido allows.
  auto longo = repo.Abrir(std::string(101, 'a'));
  EXPECT_EQ(longo.error().texto(), "Identificador de documento inválido.");
  // Válido mas ausente: o erro do sistema.
  EXPECT_NE(repo.Abrir("doc").error().texto().find("No such file"), std::string::npos);
}

TEST(Repositorio, AbrirArquivoDeOutraPastaComNomeDiferenteDoID) {
  teste::PastaTemporaria raiz;
  Documento d = teste::DocumentoValido();
  ASSERT_TRUE(Repositorio(raiz / "a").Salvar("/orig.wav", d));
  // Renaming the file means the file name no longer matches the document's ID.
  fs::rename(raiz / "a" / "doc_1.vbt", raiz / "a" / "copia.vbt");
  // The origin "/orig.wav" is still found, so the index lookup uses the ID stored inside the
  // document, not the file name.
  auto aberto = Repositorio::AbrirArquivo(raiz / "a" / "copia.vbt");
  ASSERT_TRUE(aberto);
  EXPECT_EQ(aberto->Original, "/orig.wav");

  // Sem índice na pasta: abre com origem vazia.
  teste::EscreverArquivo(raiz / "b" / "solto.vbt", *CodificarDocumento(d) + "\n texto extra");
  // Folder b has no index, so the origin comes back empty; the text after the JSON value does not
  // stop the file from opening.
  auto solto = Repositorio::AbrirArquivo(raiz / "b" / "solto.vbt");
  ASSERT_TRUE(solto);
  EXPECT_EQ(solto->Original, "");
}

TEST(Repositorio, AbrirArquivoComLimiteDeTamanhoEConteudoRuim) {
  teste::PastaTemporaria raiz;
  std::string texto = *CodificarDocumento(teste::DocumentoValido());
  // Padding with spaces makes the file exactly kMaxDocumento bytes (64 << 20 = 67108864), which
  // still opens; one byte more is refused with the size message.
  auto exato = texto + std::string(kMaxDocumento - texto.size(), ' ');
  teste::EscreverArquivo(raiz / "exato.vbt", exato);
  EXPECT_TRUE(Repositorio::AbrirArquivo(raiz / "exato.vbt"));
  teste::EscreverArquivo(raiz / "grande.vbt", exato + " ");
  EXPECT_EQ(Repositorio::AbrirArquivo(raiz / "grande.vbt").error().texto(), "Documento grande demais para abrir.");

  struct Caso {
    const char* conteudo;
    const char* mensagem;
  } casos[] = {
      {"{\"versao\": 1, \"id\": ", "Não foi possível ler o documento."},
      {"{\"versao\": \"1\"}", "Não foi possível ler o documento."},
      {"", "Não foi possível ler o documento."},
      {"{\"versao\": 1}", "Documento inválido ou de uma versão incompatível."},
  };
  // Truncated JSON, a string version and an empty file fail while reading; valid JSON that lacks
  // the header fields fails later, in validation.
  for (const auto& c : casos) {
    teste::EscreverArquivo(raiz / "ruim.vbt", c.conteudo);
    auto r = Repositorio::AbrirArquivo(raiz / "ruim.vbt");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), c.mensagem) << c.conteudo;
  }
}

// Documento e índice aninhados fundo demais, ou que não são arquivos comuns (um FIFO não trava a leitura).
TEST(Repositorio, ConteudoHostilFalhaSemTravar) {
  teste::PastaTemporaria raiz;
  const std::string valido = *CodificarDocumento(teste::DocumentoValido());
  // The text is nested far deeper than the JSON reader accepts, and each case must fail quickly
  // rather than exhaust the stack.
  const std::string fundo = teste::JsonAninhado(400000);
  // The message for a file that is not a regular file includes the full path of the offending
  // file.
  auto naoComum = [](const fs::path& p) { return "open " + p.string() + ": não é um arquivo comum."; };
  struct Caso {
    const char* nome;
    std::function<void(const fs::path&)> preparar;  // recebe a pasta do caso
    std::string erro;
  } casos[] = {
      {"documento fundo", [&](const fs::path& p) { teste::EscreverArquivo(p / "d.vbt", fundo); },
       "Não foi possível ler o documento."},
      {"índice fundo",
       [&](const fs::path& p) {
         teste::EscreverArquivo(p / "d.vbt", valido);
         // A deep index returns the JSON reader's own error text, whereas a deep document returns
         // the generic read message.
         teste::EscreverArquivo(p / "indice.json", "{\"d\":" + fundo + "}");
       },
       "JSON inválido: aninhamento profundo demais."},
      {"documento FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo((p / "d.vbt").c_str(), 0600), 0); }, ""},
      {"índice FIFO",
       [&](const fs::path& p) {
         teste::EscreverArquivo(p / "d.vbt", valido);
         ASSERT_EQ(::mkfifo((p / "indice.json").c_str(), 0600), 0);
       },
       ""},
      {"documento pasta", [](const fs::path& p) { fs::create_directories(p / "d.vbt"); }, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Each case gets its own folder, named after the case, so one case's index or FIFO cannot
    // affect another.
    fs::path pasta = raiz / c.nome;
    fs::create_directories(pasta);
    c.preparar(pasta);
    auto aberto = Repositorio::AbrirArquivo(pasta / "d.vbt");
    ASSERT_FALSE(aberto);
    std::string esperado = c.erro;
    // Cases without a set message expect the non-regular-file error: it names the index when the
    // index is a FIFO, and names d.vbt otherwise.
    if (esperado.empty()) esperado = naoComum(pasta / (fs::is_fifo(pasta / "indice.json") ? "indice.json" : "d.vbt"));
    EXPECT_EQ(aberto.error().texto(), esperado);
    // Whenever an index file is present but cannot be read, saving into that folder fails as well.
    if (fs::exists(pasta / "indice.json")) {
      EXPECT_FALSE(Repositorio(pasta).Salvar("/x.mp3", teste::DocumentoValido()));
    }
  }
}

}  // namespace
}  // namespace verbeta
