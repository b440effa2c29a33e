// A janela de verdade sob Xvfb: os atalhos do editor chegam pelo servidor de tela (GTK e WebKit não ficam com
// nenhum) com o foco numa caixa de texto, a audição guardada volta ao reabrir e a faixa desenha os picos.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "nucleo/documento/repositorio.h"
#include "shell/processo_teste.h"
#include "shell/sonda_teste.h"
#include "testes/suporte/documentos.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using teste::Clicar;
using teste::Sonda;

// Funções da página usadas pelas condições: o falante da fala n, o texto dela, o status da sequência e o áudio.
constexpr const char* kAjudantes = R"(const linha = (n) => document.querySelector('[role=listitem][aria-posinset="' + n + '"]');
  const falante = (n) => linha(n).getAttribute('aria-label').split(', ')[1];
  const caixa = (n) => document.querySelector('[aria-label="Texto da fala ' + n + '"]');
  const sequencia = () => document.querySelector('.editor-sequencia [role=status]')?.textContent ?? '';
  const audio = document.querySelector('audio');
  const ativa = document.activeElement;
  const escolhida = ativa && 'selectionStart' in ativa ? ativa.value.slice(ativa.selectionStart, ativa.selectionEnd) : '';
  const repetindo = [...document.querySelectorAll('.painel-audicao label')].find((l) => l.textContent.includes('Repetir a fala')).querySelector('input').checked;
)";

// Foca a caixa de texto da fala n com o cursor no começo.
std::string Focar(int n) {
  return "const c = document.querySelector('[aria-label=\"Texto da fala " + std::to_string(n) +
         "\"]'); c.focus(); c.setSelectionRange(0, 0); return document.activeElement === c;";
}

struct Passo {
  const char* teclas;    // para o xdotool key; vazio quando o passo é um clique
  const char* preparo;   // JavaScript rodado antes (pode ser vazio)
  const char* condicao;  // expressão sobre os ajudantes que passa a valer depois das teclas
};

class JanelaTeclas : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VERBETA_JANELA) GTEST_SKIP() << "Construído sem WebKitGTK: a janela não existe nesta versão.";
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) GTEST_SKIP() << "Sem ffmpeg para gerar a gravação.";
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "Sem xdotool para teclar na janela.";
    xvfb_ = teste::IniciarXvfb(tela_);
    if (!xvfb_) GTEST_SKIP() << "Não foi possível iniciar um servidor de tela (Xvfb).";
  }

  // Roda o xdotool na tela do teste (com prazo: --sync espera para sempre); devolve a primeira linha da saída.
  std::string Xdotool(const std::string& argumentos) {
    std::string saida;
    FILE* p = ::popen(("DISPLAY=" + tela_ + " timeout 30 xdotool " + argumentos + " 2>&1").c_str(), "r");
    if (!p) return saida;
    char linha[256];
    if (std::fgets(linha, sizeof linha, p)) saida = linha;
    while (std::fgets(linha, sizeof linha, p)) {
    }
    ::pclose(p);
    while (!saida.empty() && (saida.back() == '\n' || saida.back() == ' ')) saida.pop_back();
    return saida;
  }

  // Abre a janela no documento e dá a ela o foco do teclado do servidor de tela.
  std::unique_ptr<teste::Processo> Abrir() {
    auto janela = std::make_unique<teste::Processo>(
        VERBETA_EXECUTAVEL_DEV, std::vector<std::string>{"--respostas-dialogos", (pasta_ / "respostas.json").string()},
        teste::AmbienteDaJanela(pasta_.caminho(), tela_, {"VBT_SONDA=1"}));
    Sonda sonda(*janela);
    if (!sonda.Esperar("return performance.getEntriesByName('verbeta:pronto').length > 0", 30s)) {
      ADD_FAILURE() << "a interface não ficou pronta";
      return janela;
    }
    sonda.Rodar(Clicar("/\\.vbt$/"));
    if (!sonda.Esperar("const a = document.querySelector('audio'); return !!document.querySelector("
                       "'[aria-label=\"Texto da fala 6\"]') && !!a && a.readyState >= 1;",
                       45s)) {
      ADD_FAILURE() << "o documento não abriu com a gravação: " << sonda.Tocador("document.querySelector('audio')");
      return janela;
    }
    janelaX_ = Xdotool("search --sync --onlyvisible --pid " + std::to_string(janela->Pid()));
    Xdotool("windowfocus --sync " + janelaX_);
    return janela;
  }

  std::string tela_;
  std::unique_ptr<teste::Processo> xvfb_;
  teste::PastaTemporaria pasta_;
  std::string janelaX_;
};

TEST_F(JanelaTeclas, AtalhosChegamDaCaixaDeTextoEAudicaoVoltaAoReabrir) {
  const fs::path gravacao = pasta_ / "gravacao.m4a";
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"aevalsrc='0.5*sin(2*PI*440*t)*(1+sin(t))/2'"
                         ":s=44100:d=25\" -c:a aac '" + gravacao.string() + "'")
                            .c_str()),
            0);
  // Seis falas de Testemunha e Juíza alternadas, um terceiro falante e duas palavras incertas (falas 2 e 4).
  Documento d = teste::DocumentoGrande(6);
  d.ID = "teclas";
  d.Midia.DuracaoS = 25;
  d.Midia.SHA256 = std::string(64, 'c');
  d.Falantes->push_back({"f3", "Perito", ""});
  for (auto& s : *d.Segmentos)
    for (auto& p : s.Palavras) p.Confianca = 0.95;
  (*d.Segmentos)[1].Palavras[2].Confianca = 0.2;
  (*d.Segmentos)[3].Palavras[1].Confianca = 0.3;
  const double incerta2 = (*d.Segmentos)[1].Palavras[2].Inicio, incerta4 = (*d.Segmentos)[3].Palavras[1].Inicio;
  const std::string palavra2 = (*d.Segmentos)[1].Palavras[2].T, palavra4 = (*d.Segmentos)[3].Palavras[1].T;
  ASSERT_TRUE(Repositorio(pasta_ / "abertos").Salvar(gravacao.string(), d));
  teste::EscreverArquivo(pasta_ / "respostas.json", "[\"" + (pasta_ / "abertos" / "teclas.vbt").string() + "\"]");

  auto janela = Abrir();
  ASSERT_FALSE(::testing::Test::HasFailure());
  Sonda sonda(*janela);
  ASSERT_FALSE(janelaX_.empty()) << "a janela não apareceu no servidor de tela";

  // As ações de uma fala são montadas quando o foco entra nela, sem mudar a altura da linha.
  const rapidjson::Document acoes = sonda.Rodar(R"(const linha = document.querySelector('[role=listitem][aria-posinset="5"]');
    const antes = linha.getBoundingClientRect().height;
    const sem = !linha.querySelector('[aria-label="Dividir fala 5 no cursor"]');
    linha.querySelector('textarea').focus();
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 30)));
    return { sem, com: !!linha.querySelector('[aria-label="Dividir fala 5 no cursor"]'), antes, depois: linha.getBoundingClientRect().height };)");
  ASSERT_TRUE(acoes.IsObject());
  EXPECT_TRUE(acoes["sem"].GetBool() && acoes["com"].GetBool()) << "as ações deviam aparecer só com o foco na fala";
  EXPECT_EQ(acoes["antes"].GetDouble(), acoes["depois"].GetDouble()) << "a linha mudou de altura com as ações";

  // Cada passo tecla com o foco numa caixa de texto e espera o efeito, com folga para a máquina ocupada.
  const std::string emF8_2 = "!audio.paused && audio.currentTime > " + std::to_string(incerta2 - 1.3) +
                             " && audio.currentTime < " + std::to_string(incerta2 + 3);
  const std::string f8_2 = "ativa === caixa(2) && escolhida === '" + palavra2 + "' && " + emF8_2;
  const std::string f8_4 = "ativa === caixa(4) && escolhida === '" + palavra4 + "' && !audio.paused && audio.currentTime > " +
                           std::to_string(incerta4 - 1.3);
  const std::string focar1 = Focar(1);
  const char* focarSeletor5 =
      "const s = document.querySelector('[aria-label=\"Falante da fala 5\"]'); s.focus(); return document.activeElement === s;";
  const std::string semLista = "!document.querySelector('.seletor-falante-lista')";
  const std::string perito5 = "falante(5) === 'Perito' && " + semLista;
  const Passo passos[] = {
      {"alt+shift+Down alt+shift+Down", focar1.c_str(), "sequencia() === '3 falas selecionadas'"},
      {"alt+3", "", "[1, 2, 3].every((n) => falante(n) === 'Perito') && falante(4) === 'Juíza'"},
      {"Escape", "", "sequencia() === ''"},
      {"ctrl+z", "", "falante(1) === 'Testemunha' && falante(2) === 'Juíza' && falante(3) === 'Testemunha'"},
      {"ctrl+y", "", "[1, 2, 3].every((n) => falante(n) === 'Perito')"},
      {"alt+2", focar1.c_str(), "falante(1) === 'Testemunha' && falante(2) === 'Perito'"},
      {"End Return", focarSeletor5, perito5.c_str()},
      {"Down Home Escape", "", perito5.c_str()},
      {"ctrl+shift+i", focar1.c_str(), "caixa(1).value.startsWith('[inaudível]')"},
      {"ctrl+h", focar1.c_str(), "!!document.querySelector('.editor-substituir')"},
      {"ctrl+period", focar1.c_str(), "audio.playbackRate === 1.25"},
      {"ctrl+comma ctrl+comma ctrl+comma", "", "audio.playbackRate === 0.5"},
      {"ctrl+shift+l", "", "repetindo"},
      {"ctrl+shift+l", "", "!repetindo"},
      {"F8", "", f8_2.c_str()},
      {"F8", "", f8_4.c_str()},
      {"shift+F8", "", f8_2.c_str()},
      {"ctrl+space", "", "audio.paused"},
  };
  for (const Passo& p : passos) {
    SCOPED_TRACE(p.teclas);
    if (*p.preparo) {
      ASSERT_TRUE(sonda.Rodar(p.preparo).IsBool());
    }
    Xdotool(std::string("key --delay 60 ") + p.teclas);
    EXPECT_TRUE(sonda.Esperar(std::string(kAjudantes) + "return " + p.condicao + ";", 15s))
        << "o efeito não apareceu: " << sonda.Tocador("document.querySelector('audio')");
  }

  // Voltar ao retomar (2 s por padrão): retomar depois da pausa começa antes de onde parou.
  const double parado = sonda.Rodar("return document.querySelector('audio').currentTime;").GetDouble();
  Xdotool("key ctrl+space");
  EXPECT_TRUE(sonda.Esperar("const a = document.querySelector('audio'); return !a.paused && a.currentTime < " +
                                std::to_string(parado - 1) + ";",
                            15s))
      << "parado em " << parado << ": " << sonda.Tocador("document.querySelector('audio')");
  Xdotool("key ctrl+space");

  // Shift+clique no número da fala 3 com o foco na 1 marca a sequência; Ctrl+clique numa palavra toca dela.
  auto clicar = [&](const std::string& seletor, const char* tecla) {
    auto r = sonda.Rodar("const e = " + seletor + "; e.scrollIntoView({block: 'center'}); await new Promise(requestAnimationFrame);"
                         "const q = e.getBoundingClientRect(); return [Math.round(q.left + 3), Math.round(q.top + q.height / 2)];");
    ASSERT_TRUE(r.IsArray());
    const std::string com = *tecla ? std::string(" keydown ") + tecla : "", sem = *tecla ? std::string(" keyup ") + tecla : "";
    Xdotool("mousemove --window " + janelaX_ + " " + std::to_string(r[0].GetInt()) + " " + std::to_string(r[1].GetInt()) +
            com + " click 1" + sem);
  };
  // O falante escolhido com o ponteiro: o seletor abre a lista e a opção clicada vale.
  clicar("document.querySelector('[aria-label=\"Falante da fala 6\"]')", "");
  ASSERT_TRUE(sonda.Esperar("return !!document.querySelector('.seletor-falante-lista');", 15s)) << "a lista de falantes não abriu";
  clicar("[...document.querySelectorAll('.seletor-falante-lista [role=option]')].find((o) => o.textContent === 'Perito')", "");
  EXPECT_TRUE(sonda.Esperar(std::string(kAjudantes) + "return falante(6) === 'Perito' && " + semLista + ";", 15s));
  ASSERT_TRUE(sonda.Rodar(focar1).IsBool());
  clicar("document.querySelector('[role=listitem][aria-posinset=\"3\"] .linha-ordem')", "shift");
  EXPECT_TRUE(sonda.Esperar(std::string(kAjudantes) + "return sequencia() === '3 falas selecionadas';", 15s));
  Xdotool("key Escape");
  clicar("document.querySelector('[role=listitem][aria-posinset=\"4\"] .palavra-incerta')", "ctrl");
  EXPECT_TRUE(sonda.Esperar("const a = document.querySelector('audio'); return !a.paused && a.currentTime > " +
                                std::to_string(incerta4 - 2.5) + " && a.currentTime < " + std::to_string(incerta4 + 3) + ";",
                            15s))
      << sonda.Tocador("document.querySelector('audio')");
  // Tocando, a faixa acompanha o áudio de quadro em quadro e a palavra ouvida fica marcada no texto.
  EXPECT_TRUE(sonda.Esperar(R"(const a = document.querySelector('audio');
    const f = document.querySelector('.faixa-ondas-area');
    const t = a.currentTime;
    return !a.paused && t > 0 && !!document.querySelector('.palavra-ouvida') &&
      Math.abs(Number(f.getAttribute('aria-valuenow')) - t) < 0.5;)",
                            15s))
      << "a faixa ou a palavra ouvida não acompanhou: "
      << sonda.Rodar("return document.querySelector('.faixa-ondas-area').getAttribute('aria-valuenow') + ' / ' + "
                     "document.querySelector('audio').currentTime;")
             .GetString();
  Xdotool("key ctrl+space");

  // A faixa desenha os picos da gravação: nenhum aviso, e pixels diferentes do fundo no canvas.
  EXPECT_TRUE(sonda.Esperar(R"(if (document.querySelector('.faixa-ondas-aviso')) return false;
    const c = document.querySelector('.faixa-ondas-canvas');
    if (!c || c.width === 0 || c.height === 0) return false;
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let pintados = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] !== d[0] || d[i + 1] !== d[1] || d[i + 2] !== d[2]) pintados++;
    return pintados > c.width;)",
                            60s))
      << "a faixa não desenhou os picos";

  // Voltar ao retomar em 4 s, escolhido na lista; a velocidade ficou em 0,5 pelas teclas.
  sonda.Rodar(R"(const s = [...document.querySelectorAll('.painel-audicao label')].find((l) => l.textContent.includes('Voltar ao retomar')).querySelector('select');
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(s, '4');
    s.dispatchEvent(new Event('change', {bubbles: true}));
    return true;)");
  janela->Sinal(SIGTERM);
  EXPECT_EQ(janela->Esperar(20s), 0);

  janela = Abrir();
  ASSERT_FALSE(::testing::Test::HasFailure());
  Sonda reaberta(*janela);
  EXPECT_TRUE(reaberta.Esperar(R"(const s = [...document.querySelectorAll('.painel-audicao label')].find((l) => l.textContent.includes('Voltar ao retomar')).querySelector('select');
    return document.querySelector('audio').playbackRate === 0.5 && s.value === '4';)",
                               15s))
      << "a audição não voltou: " << reaberta.Rodar("return String(localStorage.getItem('verbeta.audicao'));").GetString();
  janela->Sinal(SIGTERM);
  EXPECT_EQ(janela->Esperar(20s), 0);
}

}  // namespace
}  // namespace verbeta
