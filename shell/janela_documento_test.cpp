// A janela de verdade sob Xvfb aberta com um documento (como o gerenciador de arquivos faz), e uma segunda
// partida na mesma pasta de dados que entrega outro documento à janela aberta em vez de abrir outra sessão;
// depois, a página recarregada continua com a ponte. A página chega sem o desvio que põe o cookie; recarregada, por ele.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "nucleo/documento/repositorio.h"
#include "shell/processo_teste.h"
#include "shell/sonda_teste.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(JanelaDocumento, AbreODocumentoDaLinhaDeComandoRecebeODeUmaSegundaPartidaESobreviveARecarga) {
  if (!VERBETA_JANELA) GTEST_SKIP() << "Construído sem WebKitGTK: a janela não existe nesta versão.";
  std::string tela;
  auto xvfb = teste::IniciarXvfb(tela);
  if (!xvfb) GTEST_SKIP() << "Não foi possível iniciar um servidor de tela (Xvfb).";

  teste::PastaTemporaria pasta;
  auto guardar = [&](const std::string& id, const std::string& titulo) {
    Documento d = teste::DocumentoValido();
    d.ID = id;
    d.Titulo = titulo;
    EXPECT_TRUE(Repositorio(pasta / "abertos").Salvar((pasta / "gravacao.mp3").string(), d));
    return (pasta / "abertos" / (id + ".vbt")).string();
  };
  const std::string a = guardar("ata_a", "Audiência da manhã"), b = guardar("ata_b", "Audiência da tarde");
  const std::vector<std::string> ambiente = teste::AmbienteDaJanela(pasta.caminho(), tela, {"VBT_SONDA=1"});

  teste::Processo janela(VERBETA_EXECUTAVEL_DEV, {a}, ambiente);
  teste::Sonda sonda(janela);
  const std::string naTelaDoDocumento =
      "return document.querySelector('h1')?.textContent.includes('Documento') && document.body.innerText.includes(";
  ASSERT_TRUE(sonda.Esperar(naTelaDoDocumento + "'Audiência da manhã');", 60s))
      << "a janela não abriu o documento da linha de comando";
  // A janela pôs o cookie da sessão no WebKit: a página veio direto, sem o desvio por /?t=.
  EXPECT_EQ(sonda.Rodar("return performance.getEntriesByType('navigation')[0].redirectCount;").GetInt(), 0);

  // Outra partida com o outro documento: entrega à janela aberta e termina logo, sem abrir outra sessão.
  teste::Processo segunda(VERBETA_EXECUTAVEL_DEV, {b}, ambiente);
  EXPECT_EQ(segunda.Esperar(15s), 0);
  EXPECT_TRUE(sonda.Esperar(naTelaDoDocumento + "'Audiência da tarde');", 15s))
      << "a janela aberta não mostrou o documento entregue pela segunda partida";
  // Recarregada, a janela a abre de novo pelo endereço com o token, que renova o cookie da sessão.
  sonda.Rodar("window.paginaAntiga = true; setTimeout(() => location.reload(), 50); return true;");
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(sonda.Esperar("return !window.paginaAntiga && performance.getEntriesByName('verbeta:pronto').length > 0 && "
                            "Array.isArray((await vbtApp.Estado()).trabalhos) && location.hash === '' && "
                            "performance.getEntriesByType('navigation')[0].redirectCount === 1;",
                            30s))
      << "depois de recarregar, a página ficou sem a ponte (ou não veio pelo desvio que põe o cookie)";
  // A leitura da resposta em partes (a da abertura de documentos longos) também funciona nesta visão web.
  EXPECT_TRUE(sonda.Esperar("const emPartes = await vbtChamarComInicio('Estado', [], () => {});"
                            "return JSON.stringify(emPartes) === JSON.stringify(await vbtApp.Estado());",
                            15s))
      << "a resposta lida em partes não é a mesma da leitura comum";

  janela.Sinal(SIGTERM);
  EXPECT_EQ(janela.Esperar(20s), 0);
  xvfb->Sinal(SIGTERM);
  xvfb->Esperar(5s);
}

}  // namespace
}  // namespace verbeta
