// A janela de verdade sob Xvfb: os picos de uma gravação chegam à página pelo endereço do áudio (cookie e origem da
// própria janela) e uma onda desenhada com eles num canvas do WebKitGTK aparece alta onde o som é alto.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "nucleo/documento/repositorio.h"
#include "shell/processo_teste.h"
#include "shell/sonda_teste.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(JanelaOndas, PicosChegamAPaginaEOCanvasDesenhaAOnda) {
  if (!VERBETA_JANELA) GTEST_SKIP() << "Construído sem WebKitGTK: a janela não existe nesta versão.";
  if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "Sem ffmpeg para gerar a gravação.";
  std::string tela;
  auto xvfb = teste::IniciarXvfb(tela);
  if (!xvfb) GTEST_SKIP() << "Não foi possível iniciar um servidor de tela (Xvfb).";

  teste::PastaTemporaria pasta;
  // 1 s baixo (1% da escala), 1 s alto (90%), 1 s baixo.
  const fs::path gravacao = pasta / "baixo-alto-baixo.m4a";
  const std::string onda = "if(between(t,1,2),0.9,0.01)*sin(2*PI*440*t)";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc='" + onda + "|" + onda +
                         "':s=44100:d=3\" -c:a aac '" + gravacao.string() + "'")
                            .c_str()),
            0);
  Documento d = teste::DocumentoValido();
  d.ID = "ondas";
  d.Midia.SHA256 = std::string(64, 'e');
  ASSERT_TRUE(Repositorio(pasta / "abertos").Salvar(gravacao.string(), d));
  teste::EscreverArquivo(pasta / "respostas.json", "[\"" + (pasta / "abertos" / "ondas.vbt").string() + "\"]");

  teste::Processo janela(VERBETA_EXECUTAVEL_DEV, {"--respostas-dialogos", (pasta / "respostas.json").string()},
                         teste::AmbienteDaJanela(pasta.caminho(), tela, {"VBT_SONDA=1"}));
  teste::Sonda sonda(janela);
  ASSERT_TRUE(sonda.Esperar("return performance.getEntriesByName('verbeta:pronto').length > 0", 30s))
      << "a interface não ficou pronta";

  // Uma coluna por pixel, do mínimo ao máximo do balde sob ela, como a faixa do editor desenha; o tempo de um
  // quadro inclui a rasterização (getImageData espera por ela).
  auto r = sonda.Rodar(R"(const aberto = await vbtApp.AbrirDocumento('');
    const url = aberto.audioUrl + '/picos';
    let resposta;
    for (let i = 0; i < 300; i++) {
      resposta = await fetch(url);
      if (resposta.status !== 202) break;
      await new Promise((pronto) => setTimeout(pronto, 100));
    }
    if (resposta.status !== 200) return {status: resposta.status, texto: await resposta.text()};
    const bytes = new DataView(await resposta.arrayBuffer());
    const n = bytes.getUint32(8, true);
    const canvas = document.createElement('canvas');
    canvas.width = 2400; canvas.height = 128;
    document.body.appendChild(canvas);
    const g = canvas.getContext('2d');
    const desenhar = () => {
      g.fillStyle = '#ffffff'; g.fillRect(0, 0, 2400, 128); g.fillStyle = '#5e6f7d';
      for (let x = 0; x < 2400; x++) {
        const b = Math.floor((x * n) / 2400);
        const topo = Math.floor(64 - (bytes.getInt8(17 + 2 * b) * 63) / 127);
        g.fillRect(x, topo, 1, Math.max(1, Math.ceil(64 - (bytes.getInt8(16 + 2 * b) * 63) / 127) - topo));
      }
      g.getImageData(0, 0, 1, 1);
    };
    desenhar();
    const inicio = performance.now();
    for (let i = 0; i < 30; i++) desenhar();
    const msPorQuadro = (performance.now() - inicio) / 30;
    const pintados = (x) => {
      const d = g.getImageData(x, 0, 1, 128).data;
      let c = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] < 200) c++;
      return c;
    };
    return {status: 200, baldes: n, alto: pintados(1200), baixo: pintados(400), msPorQuadro};)",
                       60s);
  ASSERT_TRUE(r.IsObject());
  ASSERT_EQ(r["status"].GetInt(), 200) << (r.HasMember("texto") ? r["texto"].GetString() : "");
  EXPECT_GE(r["baldes"].GetInt(), 600);
  EXPECT_GE(r["alto"].GetInt(), 100);  // 90% da escala: quase a altura toda
  EXPECT_LE(r["baixo"].GetInt(), 4);   // 1%: a linha do meio
  std::printf("um quadro de 2400 × 128 px com a onda no canvas do WebKitGTK: %.2f ms\n", r["msPorQuadro"].GetDouble());
}

}  // namespace
}  // namespace verbeta
