// A janela de verdade sob Xvfb: gravações de três minutos abertas pela interface tocam além do primeiro MiB
// e seguem tocando depois de um salto a 2:00, em mp3, ogg/opus, wav e mp4/aac.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

#include "nucleo/documento/repositorio.h"
#include "shell/processo_teste.h"
#include "shell/sonda_teste.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

#ifndef VERBETA_SERVICO_REFERENCIA
#define VERBETA_SERVICO_REFERENCIA ""
#endif

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr double kMiB = 1 << 20;
constexpr double kDuracao = 180;

using teste::Clicar;
using teste::Sonda;

struct Formato {
  const char* arquivo;
  const char* trecho;       // extensão do trecho codificado
  const char* codificacao;  // argumentos do ffmpeg para o trecho
};

// Três minutos de ruído: dez segundos codificados e repetidos sem recodificar, para ser rápido. Ruído não se
// comprime: a taxa pedida vale, e o fim do primeiro MiB chega cedo na reprodução.
bool Gerar(const fs::path& pasta, const Formato& f) {
  const std::string ffmpeg = "ffmpeg -nostdin -loglevel error -y ";
  const std::string trecho = (pasta / (std::string("trecho.") + f.trecho)).string();
  std::string cmd = ffmpeg + "-f lavfi -i anoisesrc=d=10:c=pink:a=0.3 -ac 2 -ar 48000 " + f.codificacao + " '" + trecho +
                    "' && " + ffmpeg + "-stream_loop 17 -i '" + trecho + "' -c copy '" + (pasta / f.arquivo).string() + "'";
  return std::system(cmd.c_str()) == 0;
}

class JanelaAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VERBETA_JANELA) GTEST_SKIP() << "Construído sem WebKitGTK: a janela não existe nesta versão.";
    if (std::string_view(VERBETA_SERVICO_REFERENCIA).empty()) GTEST_SKIP() << "Sem o serviço de referência nesta versão.";
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "Sem ffmpeg para gerar as gravações.";
    xvfb = teste::IniciarXvfb(tela);
    if (!xvfb) GTEST_SKIP() << "Não foi possível iniciar um servidor de tela (Xvfb).";
  }

  std::vector<std::string> Ambiente(const std::string& servidor) {
    return teste::AmbienteDaJanela(pasta.caminho(), tela, {"VBT_SERVIDOR=" + servidor, "VBT_SONDA=1"});
  }

  std::string tela;
  std::unique_ptr<teste::Processo> xvfb;
  teste::PastaTemporaria pasta;
};

TEST_F(JanelaAudio, GravacoesTocamAlemDoPrimeiroMiBEDepoisDeUmSaltoA2Minutos) {
  // O mp3 vira documento por um trabalho no serviço de referência; os demais são .vbt abertos pelo diálogo.
  const Formato formatos[] = {
      {"gravacao.mp3", "mp3", "-c:a libmp3lame -b:a 320k"},
      {"gravacao.ogg", "opus", "-c:a libopus -b:a 320k"},
      {"gravacao.wav", "wav", "-c:a pcm_s16le"},
      {"gravacao.mp4", "m4a", "-c:a aac -b:a 320k"},
  };
  std::string roteiro = "[[\"" + (pasta / formatos[0].arquivo).string() + "\"]";
  for (const auto& f : formatos) {
    ASSERT_TRUE(Gerar(pasta.caminho(), f)) << f.arquivo;
    if (&f == &formatos[0]) continue;
    // O do wav é longo: a página recebe o começo dele antes do resto e mostra as primeiras falas só para ler.
    Documento d = std::string_view(f.trecho) == "wav" ? teste::DocumentoGrande(300) : teste::DocumentoValido();
    d.ID = fs::path(f.arquivo).extension().string().substr(1);
    ASSERT_TRUE(Repositorio(pasta / "abertos").Salvar((pasta / f.arquivo).string(), d));
    roteiro += ",\"" + (pasta / "abertos" / (d.ID + ".vbt")).string() + "\"";
  }
  teste::EscreverArquivo(pasta / "respostas.json", roteiro + "]");

  teste::Processo servico(VERBETA_SERVICO_REFERENCIA, {"--fila", "0", "--passos", "0"}, {});
  auto endereco = servico.Linha(10s);
  ASSERT_TRUE(endereco) << "o serviço de referência não informou o endereço";
  teste::Processo janela(VERBETA_EXECUTAVEL_DEV, {"--respostas-dialogos", (pasta / "respostas.json").string()},
                         Ambiente(*endereco));
  Sonda sonda(janela);
  ASSERT_TRUE(sonda.Esperar("return performance.getEntriesByName('verbeta:pronto').length > 0", 30s))
      << "a interface não ficou pronta";

  sonda.Rodar(R"(const escolhidos = await vbtApp.SelecionarArquivos();
    await vbtApp.Iniciar(escolhidos.map((a) => a.id), {titulo: 'Entrevista', modelo: 'academico', metadados: null,
                                                       vocabulario: null, separarFalantes: true});
    return escolhidos.length;)");
  ASSERT_TRUE(sonda.Esperar("return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === "
                            "'Abrir documento');",
                            30s))
      << "o trabalho não terminou com um documento";

  std::string srcAnterior;
  for (const auto& f : formatos) {
    SCOPED_TRACE(f.arquivo);
    sonda.Rodar(Clicar(&f == &formatos[0] ? "/^Abrir documento$/" : "/\\.vbt$|^Abrir outro documento$/"));
    ASSERT_TRUE(sonda.Esperar("const a = document.querySelector('audio'); return !!a && !!a.src && a.src !== '" +
                                  srcAnterior + "' && a.readyState >= 1;",
                              45s))  // com a máquina ocupada, abrir e ler a gravação já passou de 15 s
        << "o documento não abriu com a gravação: " << sonda.Tocador("document.querySelector('audio')");
    if (std::string_view(f.trecho) == "wav") {
      EXPECT_TRUE(sonda.Esperar("return document.body.innerText.includes('100 de 300 falas') && "
                                "!document.body.innerText.includes('Abrindo o documento');",
                                15s))
          << "o documento longo não ficou inteiro na tela";
    }
    auto info = sonda.Rodar("const a = document.querySelector('audio'); return {src: a.src, duracao: a.duration};");
    srcAnterior = info["src"].GetString();
    // Uma resposta parcial tomada pelo arquivo inteiro encurta a duração.
    EXPECT_NEAR(info["duracao"].GetDouble(), kDuracao, 1);

    // O tocador da interface pede preload="metadata": o WebKitGTK então demultiplexa o ogg à medida que a
    // rede empurra os bytes e perde cerca de metade dos saltos (a bissecção do demultiplexador recebe o fim
    // da resposta no meio do caminho). Com preload="auto" ele baixa para um arquivo e busca nele, sem falhas
    // em nenhum dos quatro formatos: a reprodução é conferida num elemento assim, com a mesma URL.
    sonda.Rodar(R"(const t = (window.tocador ||= new Audio()); t.preload = 'auto'; t.src = document.querySelector('audio').src;
                   await new Promise((pronto, falha) => { t.onloadedmetadata = pronto; t.onerror = () => falha(new Error('erro ' + t.error.code)); });
                   return true;)");
    // Do começo, sem saltos, até passar do ponto em que o primeiro MiB acaba (depressa: 16×).
    const double fimPrimeiroMiB = kDuracao * kMiB / static_cast<double>(fs::file_size(pasta / f.arquivo));
    sonda.Rodar("tocador.playbackRate = 16; await tocador.play(); return true;");
    EXPECT_TRUE(sonda.Esperar("return tocador.currentTime > " + std::to_string(fimPrimeiroMiB + 5), 60s))
        << "parou antes do fim do primeiro MiB (" << fimPrimeiroMiB << " s): " << sonda.Tocador();

    // Salto a 2:00 em velocidade normal: a reprodução segue de lá.
    sonda.Rodar("tocador.playbackRate = 1; tocador.currentTime = 120; return true;");
    EXPECT_TRUE(sonda.Esperar("return !tocador.paused && tocador.currentTime > 121;", 45s))
        << "não seguiu depois do salto a 2:00: " << sonda.Tocador();
    sonda.Rodar("tocador.pause(); return true;");
  }

  // Cada abertura gastou exatamente uma resposta do roteiro: a próxima já é um cancelamento.
  auto resto = sonda.Rodar("return await vbtApp.AbrirDocumento('');");
  EXPECT_TRUE(resto.IsNull());

  janela.Sinal(SIGTERM);
  EXPECT_EQ(janela.Esperar(20s), 0);
}

}  // namespace
}  // namespace verbeta
