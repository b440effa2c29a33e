// A ponte: corpos malformados recusados com texto claro e sem efeito; resultados no formato da resposta.
#include "app/ponte.h"

#include <gtest/gtest.h>

#include "app/falsos_teste.h"
#include "nucleo/documento/documento_json.h"
#include "nucleo/documento/repositorio.h"
#include "testes/suporte/documentos.h"

namespace verbeta {
namespace {

TEST(Ponte, CorposQueNaoSaoOsArgumentosCertosNaoMudamNada) {
  teste::AppDeTeste t;
  // Each case holds a method, a body and the start of the expected message. Only the start is
  // compared, so cases such as the empty body or the trailing garbage fix the prefix but not the
  // detail that follows it.
  const std::tuple<const char*, const char*, const char*> casos[] = {
      {"Estado", "{}", R"(Argumentos inválidos para Estado: JSON inválido: objeto onde se esperava lista.)"},
      {"Estado", "", "Argumentos inválidos para Estado: JSON inválido: "},
      {"Estado", "null", "A chamada de Estado não trouxe a lista de argumentos."},
      {"Cancelar", "[]", "Cancelar espera 1 argumento(s) e recebeu 0."},
      {"Cancelar", R"(["a","b"])", "Cancelar espera 1 argumento(s) e recebeu 2."},
      {"Cancelar", "[1]", "Argumentos inválidos para Cancelar: JSON inválido: número onde se esperava texto."},
      {"Iniciar", R"([["x"],"t"])", "Argumentos inválidos para Iniciar: JSON inválido: texto onde se esperava objeto."},
      {"SalvarConfiguracoes", R"([{"pastaDocumentos":7}])", "Argumentos inválidos para SalvarConfiguracoes: JSON inválido"},
      {"Estado", "[] lixo", "Argumentos inválidos para Estado: JSON inválido"},
      {"Apagar", "[]", "Método desconhecido: Apagar."},
  };
  // The state is read before any rejected call, so the final comparison of Configuracoes shows
  // that no malformed body changed anything.
  auto antes = t.app->Estado();
  for (const auto& [metodo, corpo, inicio] : casos) {
    std::string r = ChamarPonte(*t.app, metodo, corpo);
    // The failure envelope prefix is joined to the expected message start, and the streamed text
    // names the method and body of any failing case.
    EXPECT_TRUE(r.starts_with(std::string(R"({"ok":false,"mensagem":")") + inicio)) << metodo << " " << corpo << ": " << r;
  }
  EXPECT_EQ(t.app->Estado()->Configuracoes, antes->Configuracoes);
}

TEST(Ponte, ResultadosNoFormatoDaResposta) {
  teste::AppDeTeste t;
  // Only the start of Estado's value is checked: with no jobs the list is empty, and the rest of
  // the state is not pinned here.
  EXPECT_TRUE(ChamarPonte(*t.app, "Estado", "[]").starts_with(R"({"ok":true,"valor":{"trabalhos":[],)"));
  // No dialog answer is queued in this test, and opening with an empty argument still gives ok
  // with a null value rather than an error.
  EXPECT_EQ(ChamarPonte(*t.app, "AbrirDocumento", R"([""])"), R"({"ok":true,"valor":null})");
  EXPECT_EQ(ChamarPonte(*t.app, "SelecionarArquivos", "[]"), R"({"ok":true,"valor":[]})");
  EXPECT_EQ(ChamarPonte(*t.app, "TelaPronta", "[]"), R"({"ok":true,"valor":null})");
  // Cancelling an unknown id fails. Only the failure envelope is compared, not its message.
  EXPECT_EQ(ChamarPonte(*t.app, "Cancelar", R"(["nao-existe"])").substr(0, 12), R"({"ok":false,)");
  // Index 1 is the second dialog the app opened in this test. The assertions expect it to be the
  // recording picker, whose first filter has 13 patterns.
  const auto& dialogo = t.anfitriao.dialogos.abertos.at(1);
  EXPECT_EQ(dialogo.titulo, "Escolher gravações");
  EXPECT_EQ(dialogo.filtros.at(0).nome, "Áudio e vídeo");
  EXPECT_EQ(dialogo.filtros.at(0).padroes.size(), 13u);
}

// O documento aberto vai embrulhado na resposta na forma compacta, byte a byte a mesma de antes: sem falas,
// pequeno, e grande o bastante para ser escrito em muitas partes.
TEST(Ponte, DocumentoAbertoNaRespostaExata) {
  teste::AppDeTeste t;
  Documento vazio = teste::DocumentoValido();
  vazio.ID = "doc_vazio";
  // Clearing the segments gives the case of a document with no speech.
  vazio.Segmentos->clear();
  Documento grande = teste::DocumentoGrande(3000);
  grande.ID = "doc_grande";
  for (const Documento& d : {teste::DocumentoValido(), vazio, grande}) {
    ASSERT_TRUE(Repositorio(t.pasta / "docs").Salvar("", d));
    // The saved file's path is queued as the next dialog answer, so the following AbrirDocumento
    // with an empty argument opens exactly this document.
    t.anfitriao.dialogos.respostas.push_back(std::vector<std::string>{(t.pasta / "docs" / (d.ID + ".vbt")).string()});
    json::EscritorJson e;
    Escrever(e, d);
    // The expected text is the compact output of Escrever placed as valor.documento inside the ok
    // envelope, and it is compared byte for byte.
    std::string esperado = R"({"ok":true,"valor":{"documento":)" + *e.Terminar() + "}}";
    EXPECT_EQ(ChamarPonte(*t.app, "AbrirDocumento", R"([""])"), esperado) << d.ID;
    if (d.ID == grande.ID) {
      // 1u << 20 is 1,048,576 bytes, so the 3000-size document is checked to exceed 1 MiB of
      // response.
      EXPECT_GT(esperado.size(), 1u << 20);
    }
  }
}

}  // namespace
}  // namespace verbeta
