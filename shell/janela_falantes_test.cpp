// A janela de verdade sob Xvfb no tamanho com que abre (1200 × 850): com 4 e com 8 falantes, as fichas dos falantes
// deixam à lista pelo menos quatro falas inteiras à vista, e 8 falantes não tomam mais altura do que 4 tomavam.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "nucleo/documento/repositorio.h"
#include "shell/processo_teste.h"
#include "shell/sonda_teste.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Nomes como os de uma audiência, já renomeados: mais longos que "Falante 1", alargam as fichas.
const std::vector<std::string> kNomes = {"Juíza",        "Promotora",    "Defensor", "Réu",
                                         "Testemunha 1", "Testemunha 2", "Perito",   "Escrivã"};

// 300 falas de uma linha repartidas entre os `falantes` primeiros nomes: cada ficha mostra uma contagem.
std::string Guardar(const teste::PastaTemporaria& pasta, std::size_t falantes) {
  Documento d = teste::DocumentoGrande(300);
  d.ID = "falantes_" + std::to_string(falantes);
  d.Titulo = "Audiência com " + std::to_string(falantes) + " falantes";
  auto& lista = d.Falantes.emplace();
  for (std::size_t i = 0; i < falantes; ++i) lista.push_back({"f" + std::to_string(i + 1), kNomes[i], ""});
  for (std::size_t i = 0; i < d.Segmentos->size(); ++i) (*d.Segmentos)[i].FalanteID = lista[i % falantes].ID;
  EXPECT_TRUE(Repositorio(pasta / "abertos").Salvar((pasta / "gravacao.mp3").string(), d));
  return (pasta / "abertos" / (d.ID + ".vbt")).string();
}

// As medidas do editor aberto com `falantes` falantes, quando duas leituras seguidas dão o mesmo (a lista mede as
// linhas depois de mostrá-las). Falas inteiras à vista: dentro da área visível da lista e da janela.
std::string Medir(std::size_t falantes) {
  return R"(const lista = document.querySelector('.lista-falas');
    const fichas = [...document.querySelectorAll('.ficha-falante')];
    if (!lista || fichas.length !== )" +
         std::to_string(falantes) + R"( ||
        document.querySelector('.editor-titulo')?.textContent !== 'Audiência com )" +
         std::to_string(falantes) + R"( falantes') return null;
    await document.fonts.ready;
    const caixa = lista.getBoundingClientRect();
    const fundo = Math.min(caixa.bottom, innerHeight);
    const linhas = [...lista.querySelectorAll('[data-indice]')].filter((el) => {
      const r = el.getBoundingClientRect();
      return r.height > 0 && r.top >= caixa.top && r.bottom <= fundo;
    }).length;
    const medidas = {
      largura: innerWidth, altura: innerHeight, linhas, lista: Math.round(fundo - caixa.top),
      painel: Math.round(document.querySelector('.painel-falantes').getBoundingClientRect().height),
      linhasFichas: new Set(fichas.map((f) => Math.round(f.getBoundingClientRect().top))).size,
      passoFichas: Math.round(fichas[0].getBoundingClientRect().height +
                              parseFloat(getComputedStyle(fichas[0].parentElement).rowGap || '0')),
      contagens: fichas.every((f) => Number(f.querySelector('.ficha-falante-total')?.textContent) > 0),
      rolagemDaPagina: document.scrollingElement.scrollHeight - innerHeight,
    };
    const texto = JSON.stringify(medidas);
    const estavel = window.ultimaMedida === texto;
    window.ultimaMedida = texto;
    return estavel && linhas > 0 ? medidas : null;)";
}

struct Medidas {
  int linhas = 0, lista = 0, painel = 0, linhasFichas = 0, passoFichas = 0;
};

TEST(JanelaFalantes, QuatroFalasAVistaComQuatroEComOitoFalantesEmMilDuzentosPorOitocentosECinquenta) {
  if (!VERBETA_JANELA) GTEST_SKIP() << "Construído sem WebKitGTK: a janela não existe nesta versão.";
  std::string tela;
  auto xvfb = teste::IniciarXvfb(tela);
  if (!xvfb) GTEST_SKIP() << "Não foi possível iniciar um servidor de tela (Xvfb).";

  teste::PastaTemporaria pasta;
  const std::string quatro = Guardar(pasta, 4), oito = Guardar(pasta, 8);
  const std::vector<std::string> ambiente = teste::AmbienteDaJanela(pasta.caminho(), tela, {"VBT_SONDA=1"});
  teste::Processo janela(VERBETA_EXECUTAVEL_DEV, {quatro}, ambiente);
  teste::Sonda sonda(janela);

  auto medir = [&](std::size_t falantes) {
    Medidas m;
    const rapidjson::Document v = sonda.EsperarObjeto(Medir(falantes), 90s, 30s);
    if (!v.IsObject()) {
      ADD_FAILURE() << "o editor não abriu com " << falantes << " falantes (ou as medidas não pararam de mudar)";
      return m;
    }
    // A janela abre em 1200 × 850 e, sem gerenciador de janelas, a página ocupa tudo.
    EXPECT_EQ(v["largura"].GetInt(), 1200);
    EXPECT_EQ(v["altura"].GetInt(), 850);
    EXPECT_TRUE(v["contagens"].GetBool()) << "cada ficha mostra o número de falas do falante";
    EXPECT_LE(v["rolagemDaPagina"].GetInt(), 0) << "a página rola: o editor não coube na janela";
    m = {v["linhas"].GetInt(), v["lista"].GetInt(), v["painel"].GetInt(), v["linhasFichas"].GetInt(),
         v["passoFichas"].GetInt()};
    std::printf("%zu falantes em 1200 × 850: %d falas inteiras à vista, lista %d px, painel dos falantes %d px "
                "(%d linha(s) de fichas)\n",
                falantes, m.linhas, m.lista, m.painel, m.linhasFichas);
    return m;
  };

  const Medidas com4 = medir(4);
  ASSERT_FALSE(HasFailure());
  // Uma segunda partida entrega o outro documento à janela aberta.
  teste::Processo segunda(VERBETA_EXECUTAVEL_DEV, {oito}, ambiente);
  EXPECT_EQ(segunda.Esperar(30s), 0);
  const Medidas com8 = medir(8);
  ASSERT_FALSE(HasFailure());

  EXPECT_GE(com4.linhas, 4);
  EXPECT_GE(com8.linhas, 4);
  // Um campo de nome por falante punha 4 falantes em 4 linhas; em fichas, 4 cabem numa. Dobrar os falantes pode
  // abrir no máximo mais uma linha de fichas, bem menos que as 4 linhas de antes.
  EXPECT_LE(com8.painel, com4.painel + com4.passoFichas);
}

}  // namespace
}  // namespace verbeta
