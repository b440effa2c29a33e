// Abrir, salvar e exportar documentos pelo App: registros, áudio servido, checagens e nomes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "app/app.h"
#include "app/falsos_teste.h"
#include "nucleo/documento/documento_json.h"
#include "nucleo/documento/repositorio.h"
#include "testes/suporte/documentos.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;

// Fixture around a started AppDeTeste whose fake dialogs answer from a queue and cancel once it is
// empty.
class DocumentosTeste : public ::testing::Test {
 protected:
  // Guarda o documento numa pasta com índice, com a gravação `original`; devolve o caminho do arquivo.
  std::string Guardar(const fs::path& pasta, const std::string& id, const std::string& original) {
    // Starts from the shared valid document and changes only ID and title, so each saved file is a
    // distinct document.
    Documento d = teste::DocumentoValido();
    d.ID = id;
    d.Titulo = "Documento " + id;
    EXPECT_TRUE(Repositorio(pasta).Salvar(original, d));
    // The returned path assumes the repository names the file after the ID with ".vbt" inside the
    // given folder.
    return (pasta / (id + ".vbt")).string();
  }
  // Writes `bytes` bytes of 'x' in the temporary folder; only the size matters for the audio
  // served.
  std::string Gravacao(const std::string& nome, std::size_t bytes) {
    fs::path caminho = t.pasta / nome;
    teste::EscreverArquivo(caminho, std::string(bytes, 'x'));
    return caminho.string();
  }
  // Abre pelo diálogo o arquivo escolhido.
  Resultado<std::optional<DocumentoAberto>> AbrirPeloDialogo(const std::string& caminho) {
    // Queues one answer, so the next AbrirUm returns this path; an empty id is what sends
    // AbrirDocumento to the dialog.
    t.anfitriao.dialogos.respostas.push_back(std::vector<std::string>{caminho});
    return t.app->AbrirDocumento("");
  }
  // A GET with no headers, from outside the window; only the status is checked.
  int StatusAudio(const std::string& url) { return t.app->servirAudio({"GET", url, {}, false}).status; }

  teste::AppDeTeste t;
};

TEST_F(DocumentosTeste, AbrirRegistraOAudioEUmNovoDocumentoSubstituiOAnterior) {
  // A and C share a folder; C points at a recording that is never created.
  std::string a = Guardar(t.pasta / "docs", "doc_a", Gravacao("a.mp3", 3000));
  std::string b = Guardar(t.pasta / "outros", "doc_b", Gravacao("b.ogg", 10));
  std::string c = Guardar(t.pasta / "docs", "doc_c", (t.pasta / "sumiu.mp3").string());

  auto abertoA = AbrirPeloDialogo(a);
  ASSERT_TRUE(abertoA && *abertoA) << (abertoA ? "" : abertoA.error().texto());
  EXPECT_EQ((*abertoA)->documento.ID, "doc_a");
  const std::string urlA = (*abertoA)->audioUrl;
  // Seven characters of "/audio/" plus a 32-character ID.
  ASSERT_EQ(urlA.size(), 7u + 32u);
  EXPECT_TRUE(urlA.starts_with("/audio/"));
  EXPECT_EQ(StatusAudio(urlA), 206);
  const auto& dialogo = t.anfitriao.dialogos.abertos.back();
  EXPECT_EQ(dialogo.titulo, "Abrir documento");
  ASSERT_EQ(dialogo.filtros.size(), 1u);
  EXPECT_EQ(dialogo.filtros[0].nome, "Documento do Verbeta");
  EXPECT_EQ(dialogo.filtros[0].padroes, std::vector<std::string>{"*.vbt"});

  auto abertoB = AbrirPeloDialogo(b);
  ASSERT_TRUE(abertoB && *abertoB);
  const std::string urlB = (*abertoB)->audioUrl;
  EXPECT_NE(urlB, urlA);
  // Opening B replaces the only audio registration, so A's URL now gives 404.
  EXPECT_EQ(StatusAudio(urlA), 404);
  EXPECT_EQ(StatusAudio(urlB), 206);

  // Sem a gravação: nenhuma URL, e a anterior continua tocando.
  auto abertoC = AbrirPeloDialogo(c);
  ASSERT_TRUE(abertoC && *abertoC);
  // C's missing recording fails the regular-file check, so no URL is issued and B's registration
  // is kept.
  EXPECT_TRUE((*abertoC)->audioUrl.empty());
  EXPECT_EQ(StatusAudio(urlB), 206);

  // O documento A continua salvável e exportável.
  EXPECT_TRUE(t.app->SalvarDocumento((*abertoA)->documento));
  // The dialog answers "ata" without extension; the export is expected to add ".txt".
  t.anfitriao.dialogos.respostas.push_back(std::vector<std::string>{(t.pasta / "ata").string()});
  EXPECT_EQ(*t.app->ExportarDocumento("doc_a", "txt", "b2k="), (t.pasta / "ata.txt").string());
  EXPECT_EQ(teste::LerArquivo(t.pasta / "ata.txt"), "oi");
}

TEST_F(DocumentosTeste, GravacaoQueNaoEArquivoComumNaoETocada) {
  // A directory named like audio and a symlink to a real file; both fail the lstat regular-file
  // check.
  fs::create_directories(t.pasta / "pasta.mp3");
  fs::create_symlink(Gravacao("real.mp3", 10), t.pasta / "link.mp3");
  for (const char* original : {"pasta.mp3", "link.mp3"}) {
    // Reusing ID "d" re-registers the same ID in each round.
    auto aberto = AbrirPeloDialogo(Guardar(t.pasta / "docs", "d", (t.pasta / original).string()));
    ASSERT_TRUE(aberto && *aberto);
    EXPECT_TRUE((*aberto)->audioUrl.empty()) << original;
  }
}

// O que é conferido ao abrir pode mudar antes de cada pedido do tocador: a troca vale na hora de servir.
TEST_F(DocumentosTeste, LinkOuFilaPostosNoLugarDaGravacaoDepoisDeAbrirNaoSaoServidos) {
  // The file a link would expose if the served path were followed without checking it again.
  const std::string segredo = Gravacao("segredo.txt", 50);
  struct Caso {
    const char* nome;
    std::function<void(const fs::path&)> trocar;
  };
  const Caso casos[] = {
      {"link", [&](const fs::path& p) { fs::create_symlink(segredo, p); }},
      {"fila", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const auto& caso : casos) {
    // A distinct name per case, so the symlink or FIFO can take over the recording's exact path.
    const std::string gravacao = Gravacao(std::string("g-") + caso.nome + ".mp3", 3000);
    auto aberto = AbrirPeloDialogo(Guardar(t.pasta / "docs", "d", gravacao));
    ASSERT_TRUE(aberto && *aberto);
    const std::string url = (*aberto)->audioUrl;
    // Served before the swap, so the later 404 comes from the change on disk and not from
    // registration.
    ASSERT_EQ(StatusAudio(url), 206);
    fs::remove(gravacao);
    // Replaces the recording after it passed the check at open time.
    caso.trocar(gravacao);
    for (const char* metodo : {"GET", "HEAD"}) {
      EXPECT_EQ(t.app->servirAudio({metodo, url, {}, false}).status, 404) << caso.nome << " " << metodo;
      // The window flag is tried as well, with both GET and HEAD.
      EXPECT_EQ(t.app->servirAudio({metodo, url, {}, true}).status, 404) << caso.nome << " " << metodo << " (janela)";
    }
  }
}

TEST_F(DocumentosTeste, DialogoCanceladoOuComErro) {
  // No queued answer: the fake dialog cancels, giving success with an empty optional.
  auto cancelado = t.app->AbrirDocumento("");
  ASSERT_TRUE(cancelado);
  EXPECT_FALSE(*cancelado);
  // A dialog failure comes back as the error text unchanged.
  t.anfitriao.dialogos.respostas.push_back(Falha("O diálogo falhou."));
  EXPECT_EQ(t.app->AbrirDocumento("").error().texto(), "O diálogo falhou.");
  // A path that does not exist fails when read, not in the dialog.
  EXPECT_EQ(AbrirPeloDialogo((t.pasta / "nao-existe.vbt").string()).has_value(), false);
}

// O documento pedido de fora (linha de comando ou segunda partida) passa pelo mesmo caminho do diálogo.
TEST_F(DocumentosTeste, DocumentoPedidoDeForaAbreUmaVezComoOEscolhidoNoDialogo) {
  std::string a = Guardar(t.pasta / "docs", "doc_a", Gravacao("a.mp3", 3000));
  std::string b = Guardar(t.pasta / "docs", "doc_b", Gravacao("b.mp3", 10));
  // With nothing pending the result is an empty optional.
  auto nada = t.app->AbrirPendente();
  ASSERT_TRUE(nada);
  EXPECT_FALSE(*nada);

  t.app->PedirAbertura(a);
  t.app->PedirAbertura(b);  // o pedido mais novo vale
  // Each request emits an event, even while an earlier one is still unserved.
  EXPECT_EQ(t.anfitriao.Eventos("abrir-pendente").size(), 2u);
  EXPECT_EQ(t.anfitriao.Eventos("abrir-pendente").back().dados, "null");
  auto aberto = t.app->AbrirPendente();
  ASSERT_TRUE(aberto && *aberto) << (aberto ? "" : aberto.error().texto());
  EXPECT_EQ((*aberto)->documento.ID, "doc_b");
  EXPECT_EQ(StatusAudio((*aberto)->audioUrl), 206);
  EXPECT_TRUE(t.app->SalvarDocumento((*aberto)->documento));
  // The pending route never opens a dialog.
  EXPECT_TRUE(t.anfitriao.dialogos.abertos.empty());
  auto deNovo = t.app->AbrirPendente();
  ASSERT_TRUE(deNovo);
  // The path was cleared by the first AbrirPendente.
  EXPECT_FALSE(*deNovo) << "o pedido foi atendido uma vez só";

  // Um arquivo que não abre dá a mensagem de sempre, a mesma do diálogo.
  std::string invalido = (t.pasta / "docs" / "quebrado.vbt").string();
  // "{" does not decode as a document.
  teste::EscreverArquivo(invalido, "{");
  t.app->PedirAbertura(invalido);
  auto falha = t.app->AbrirPendente();
  ASSERT_FALSE(falha);
  // Both routes read through Repositorio::AbrirArquivo, so the error text must match.
  EXPECT_EQ(falha.error().texto(), AbrirPeloDialogo(invalido).error().texto());
}

TEST(DocumentosInicio, PedidoDeForaEsperaOInicioDaSessao) {
  // Built without startup, so the session service is not ready.
  teste::AppDeTeste t(false);
  Documento d = teste::DocumentoValido();
  ASSERT_TRUE(Repositorio(t.pasta / "docs").Salvar((t.pasta / "x.mp3").string(), d));
  t.app->PedirAbertura((t.pasta / "docs" / (d.ID + ".vbt")).string());
  // The request survives this failure, because the session check comes before the pending path is
  // taken.
  EXPECT_EQ(t.app->AbrirPendente().error().texto(), "O aplicativo ainda está iniciando.");
  t.app->startup(t.ctx);
  auto aberto = t.app->AbrirPendente();
  ASSERT_TRUE(aberto && *aberto) << (aberto ? "" : aberto.error().texto());
  EXPECT_EQ((*aberto)->documento.ID, d.ID);
}

TEST_F(DocumentosTeste, AbrirPeloIdUsaAPastaDaSessao) {
  // The configured documents folder plus "Verbeta", where the test expects the session to keep
  // documents by id.
  fs::path pastaSessao = t.pasta / "Documentos" / "Verbeta";
  Guardar(pastaSessao, "doc_s", Gravacao("s.wav", 100));
  auto aberto = t.app->AbrirDocumento("doc_s");
  ASSERT_TRUE(aberto && *aberto) << (aberto ? "" : aberto.error().texto());
  EXPECT_FALSE((*aberto)->audioUrl.empty());
  EXPECT_TRUE(t.anfitriao.dialogos.abertos.empty());

  Documento editado = (*aberto)->documento;
  editado.Titulo = "Título novo";
  ASSERT_TRUE(t.app->SalvarDocumento(editado));
  // The file holds exactly the encoded edited document.
  EXPECT_EQ(teste::LerArquivo(pastaSessao / "doc_s.vbt"), *CodificarDocumento(editado));
  // An unknown ID fails.
  EXPECT_FALSE(t.app->AbrirDocumento("nao_existe").has_value());
}

TEST_F(DocumentosTeste, SalvarGravaExatamenteOQueVeioSoDepoisDeAbrir) {
  Documento d = teste::DocumentoValido();
  // A valid document that was never opened has no registered path.
  EXPECT_EQ(t.app->SalvarDocumento(d).error().texto(), "Abra o documento antes de salvar.");

  std::string primeiro = Guardar(t.pasta / "um", d.ID, "");
  std::string segundo = Guardar(t.pasta / "dois", d.ID, "");
  ASSERT_TRUE(AbrirPeloDialogo(primeiro));
  // Same ID opened from two folders: the later path replaces the earlier one.
  ASSERT_TRUE(AbrirPeloDialogo(segundo));  // o mesmo id: o último aberto decide
  std::string antes = teste::LerArquivo(primeiro);

  d.AtualizadoEm = "2001-01-01T00:00:00Z";
  d.Titulo = "Salvo";
  ASSERT_TRUE(t.app->SalvarDocumento(d));
  EXPECT_EQ(teste::LerArquivo(segundo), *CodificarDocumento(d));
  // The first file is untouched because saving writes only to the last registered path.
  EXPECT_EQ(teste::LerArquivo(primeiro), antes);

  Documento invalido = d;
  invalido.Titulo = "Inválido";
  // Version 99 fails validation, so nothing is written and the file keeps the previous save.
  invalido.Versao = 99;
  EXPECT_FALSE(t.app->SalvarDocumento(invalido));
  EXPECT_EQ(teste::LerArquivo(segundo), *CodificarDocumento(d));
}

TEST_F(DocumentosTeste, ExportarVerificaNaOrdemEUsaOsNomesCertos) {
  // Format and size are wrong as well, but the missing registration is reported first.
  EXPECT_EQ(t.app->ExportarDocumento("doc_x", "DOCX", std::string(100'000'000, 'A')).error().texto(),
            "Abra um documento antes de exportar.");
  std::string caminho = Guardar(t.pasta / "docs", "doc_x", "");
  // Uppercase extension, to check that the default export name keeps it.
  fs::rename(caminho, t.pasta / "docs" / "ata.VBT");
  ASSERT_TRUE(AbrirPeloDialogo((t.pasta / "docs" / "ata.VBT").string()));
  t.anfitriao.dialogos.abertos.clear();

  // Uppercase "DOCX" is rejected as a format, and this is reported before the oversized text.
  EXPECT_EQ(t.app->ExportarDocumento("doc_x", "DOCX", std::string(100'000'000, 'A')).error().texto(),
            "Formato de exportação inválido.");
  // One byte over the limit, with a valid format.
  EXPECT_EQ(t.app->ExportarDocumento("doc_x", "srt", std::string(94'371'841, 'A')).error().texto(),
            "Exportação grande demais.");
  // The '*' at index 3 is not Base64; the message comes from the decoder.
  EXPECT_EQ(t.app->ExportarDocumento("doc_x", "srt", "b2k*").error().texto(), "illegal base64 data at input byte 3");
  // None of the failures above opened a dialog.
  EXPECT_TRUE(t.anfitriao.dialogos.abertos.empty());

  // No limite exato o texto é decodificado; o diálogo cancelado responde vazio sem gravar nada.
  auto cancelado = t.app->ExportarDocumento("doc_x", "srt", std::string(94'371'840, 'A'));
  ASSERT_TRUE(cancelado) << cancelado.error().texto();
  EXPECT_EQ(*cancelado, "");
  ASSERT_EQ(t.anfitriao.dialogos.abertos.size(), 1u);
  const auto& dialogo = t.anfitriao.dialogos.abertos[0];
  EXPECT_EQ(dialogo.titulo, "Salvar exportação");
  EXPECT_EQ(dialogo.pastaPadrao, (t.pasta / "docs").string());
  // The document's full file name, uppercase extension included, plus the format's extension.
  EXPECT_EQ(dialogo.nomePadrao, "ata.VBT.srt");
  ASSERT_EQ(dialogo.filtros.size(), 1u);
  EXPECT_EQ(dialogo.filtros[0].nome, "Documento exportado");
  EXPECT_EQ(dialogo.filtros[0].padroes, std::vector<std::string>{"*.srt"});

  t.anfitriao.dialogos.respostas.push_back(std::vector<std::string>{(t.pasta / "saida.Docx").string()});
  // The chosen name's extension differs from the format only in case, and the test expects the
  // path kept as chosen.
  EXPECT_EQ(*t.app->ExportarDocumento("doc_x", "docx", "AAEC"), (t.pasta / "saida.Docx").string());
  EXPECT_EQ(teste::LerArquivo(t.pasta / "saida.Docx"), std::string("\x00\x01\x02", 3));

  t.anfitriao.dialogos.respostas.push_back(Falha("Sem permissão."));
  // Empty text decodes, so the dialog opens and its failure is returned.
  EXPECT_EQ(t.app->ExportarDocumento("doc_x", "txt", "").error().texto(), "Sem permissão.");
}

}  // namespace
}  // namespace verbeta
