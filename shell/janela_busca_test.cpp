// A busca na janela de verdade (WebKitGTK sob Xvfb): a tecla leva a vista à primeira ocorrência; as linhas fora da
// vista, deixadas como estavam até a pintura, ganham e perdem o realce logo depois, e a lista continua coberta, sem
// linhas sobrepostas.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "nucleo/documento/repositorio.h"
#include "shell/processo_teste.h"
#include "shell/sonda_teste.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

using namespace std::chrono_literals;

// Digita `busca` no campo (como o navegador entrega uma tecla: o valor e um "input") e espera duas pinturas e as
// tarefas seguintes. Devolve, das linhas desenhadas, as que deviam ter realce e não têm (e vice-versa), se a vista
// está coberta de linhas, quais linhas não encostam na seguinte (a altura de cada uma, calculada ao montar, tem de ser
// a que ela tem) e se a fala `alvo` (ou -1) está à vista.
std::string Buscar(const std::string& busca, int alvo) {
  return R"(const campo = document.querySelector('input[aria-label="Buscar no texto"]');
    const lista = document.querySelector('.lista-falas');
    if (!campo || !lista || !lista.querySelector('textarea:not([readonly])')) return null;
    const busca = )" +
         std::string("'") + busca + "'" + R"(;
    campo.focus();
    campo.value = busca;
    campo.dispatchEvent(new Event('input', { bubbles: true }));
    const pintura = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 30)));
    for (let i = 0; i < 6; i++) await pintura();
    const caixa = lista.getBoundingClientRect();
    const linhas = [...lista.querySelectorAll('[data-indice]')];
    const erradas = linhas.filter((l) => {
      const texto = l.querySelector('textarea').value.toLowerCase();
      const temMarca = l.querySelector('mark') !== null;
      const temFaixa = l.querySelector('.realce-busca') !== null;
      return busca === '' ? temMarca || temFaixa : !temFaixa || temMarca !== texto.includes(busca);
    }).map((l) => Number(l.getAttribute('data-indice')));
    const faixas = linhas.map((l) => l.getBoundingClientRect()).sort((a, b) => a.top - b.top);
    let coberto = caixa.top;
    for (const f of faixas) {
      if (f.top > coberto + 1) break;
      coberto = Math.max(coberto, f.bottom);
    }
    const porIndice = new Map(linhas.map((l) => [Number(l.getAttribute('data-indice')), l.getBoundingClientRect()]));
    const desencontradas = [...porIndice].filter(([i, r]) => porIndice.has(i + 1) && Math.abs(porIndice.get(i + 1).top - r.bottom) > 1)
      .map(([i]) => i);
    const alvo = )" +
         std::to_string(alvo) + R"(;
    const linhaAlvo = lista.querySelector(`[data-indice="${alvo}"]`)?.getBoundingClientRect();
    return {
      desenhadas: linhas.length,
      erradas,
      desencontradas,
      coberta: coberto >= Math.min(caixa.bottom, innerHeight) - 1,
      onde: JSON.stringify({ alvo: linhaAlvo ? [linhaAlvo.top, linhaAlvo.bottom] : null, lista: [caixa.top, caixa.bottom, innerHeight], rolagem: lista.scrollTop }),
      alvoAVista: alvo < 0 || (!!linhaAlvo && linhaAlvo.top >= caixa.top - 1 && linhaAlvo.bottom <= caixa.bottom + 1),
    };)";
}

TEST(JanelaBusca, ATeclaLevaAPrimeiraOcorrenciaEORealceChegaATodasAsLinhasDesenhadas) {
  if (!VERBETA_JANELA) GTEST_SKIP() << "Construído sem WebKitGTK: a janela não existe nesta versão.";
  std::string tela;
  auto xvfb = teste::IniciarXvfb(tela);
  if (!xvfb) GTEST_SKIP() << "Não foi possível iniciar um servidor de tela (Xvfb).";

  teste::PastaTemporaria pasta;
  Documento d = teste::DocumentoGrande(300);
  d.ID = "busca_na_janela";
  (*d.Segmentos)[240].Texto = "depoimento singular da testemunha";
  (*d.Segmentos)[240].Palavras.clear();
  // Falas de várias linhas em volta: a caixa cresce ao montar e a linha tem de crescer junto.
  for (int i : {237, 239, 241, 243}) {
    std::string longo;
    for (int k = 0; k < 12; k++) longo += "A testemunha confirmou o que tinha dito no inquérito, sem mudar nada. ";
    (*d.Segmentos)[i].Texto = longo;
    (*d.Segmentos)[i].Palavras.clear();
  }
  ASSERT_TRUE(Repositorio(pasta / "abertos").Salvar((pasta / "gravacao.mp3").string(), d));
  const std::string vbt = (pasta / "abertos" / (d.ID + ".vbt")).string();
  teste::Processo janela(VERBETA_EXECUTAVEL_DEV, {vbt}, teste::AmbienteDaJanela(pasta.caminho(), tela, {"VBT_SONDA=1"}));
  teste::Sonda sonda(janela);

  struct Caso {
    std::string busca;
    int alvo;
  };
  // Uma palavra de uma fala só, longe do começo; uma que quase toda fala tem (a vista volta ao começo); apagar.
  for (const Caso& caso : std::vector<Caso>{{"singular", 240}, {"senhor", 0}, {"", -1}}) {
    SCOPED_TRACE("busca \"" + caso.busca + "\"");
    const rapidjson::Document v = sonda.EsperarObjeto(Buscar(caso.busca, caso.alvo), 90s, 30s);
    ASSERT_TRUE(v.IsObject()) << "o editor não abriu";
    EXPECT_GT(v["desenhadas"].GetInt(), 0);
    EXPECT_EQ(v["erradas"].Size(), 0u) << "linhas com o realce errado depois da pintura (a primeira: "
                                        << (v["erradas"].Empty() ? -1 : v["erradas"][0].GetInt()) << ")";
    EXPECT_TRUE(v["coberta"].GetBool()) << "parte da lista ficou sem linhas";
    EXPECT_EQ(v["desencontradas"].Size(), 0u) << "linhas sobrepostas ou afastadas da seguinte (a primeira: "
                                              << (v["desencontradas"].Empty() ? -1 : v["desencontradas"][0].GetInt()) << ")";
    EXPECT_TRUE(v["alvoAVista"].GetBool()) << "a primeira ocorrência não está à vista: " << v["onde"].GetString();
  }
}

}  // namespace
}  // namespace verbeta
