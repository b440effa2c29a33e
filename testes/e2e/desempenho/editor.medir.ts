// Medição do editor no Chromium com uma audiência longa (20.000 falas, 150.000 palavras com tempo).
//
// Para cada build (VBT_BUILDS, pastas separadas por ":"; a primeira é "antes"), na mesma execução:
// abrir → primeiras falas (com a divisão entre núcleo, transferência e o resto), tecla numa fala
// (tratamento e tecla → pintura), desfazer, o bloqueio da thread principal por um salvamento
// automático, tecla na busca, tecla numa fala com a busca ativa, o custo por quadro de acompanhar a palavra
// ouvida durante a reprodução e uma rolagem rápida (quadro mais longo e quadros com área vazia).
// Só imprime os números; nenhum limite é verificado.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, describe, it } from 'vitest';
import type { Documento, Segmento } from '../../../interface/src/comum/tipos';
import { iniciarAmbiente, PASTA_BUILD, type Ambiente } from '../suporte/ambiente';

const QUANTIDADE = 20_000;
const ABERTURAS = 3;
const TECLAS = 40;
const SALVAMENTOS = 3;
const BUILDS = (process.env.VBT_BUILDS ?? PASTA_BUILD).split(':').filter(Boolean);

const FRASES = [
  'Excelência a testemunha confirma que estava no local naquela noite',
  'Sim senhora eu vi o carro parado na frente da casa',
  'Pela ordem doutor a pergunta já foi respondida',
  'A defesa não tem mais perguntas',
  'O senhor pode repetir o horário em que chegou ao trabalho',
  'Eram mais ou menos oito horas da manhã quando tudo começou',
];

export function documentoLongo(quantidade: number): Documento {
  const segmentos: Segmento[] = [];
  let tempo = 0;
  for (let i = 0; i < quantidade; i++) {
    const texto = `${FRASES[i % FRASES.length]} na audiência ${i}`;
    const inicio = tempo;
    const palavras = texto.split(' ').map((t, k) => ({ t, inicio: inicio + k * 0.4, fim: inicio + k * 0.4 + 0.35, confianca: 0.9 }));
    tempo += palavras.length * 0.4 + 0.5;
    segmentos.push({ id: `s${i}`, falanteId: `f${(i % 3) + 1}`, inicio, fim: tempo - 0.5, texto, palavras });
  }
  return {
    versao: 1,
    id: 'audiencia-longa',
    titulo: 'Audiência longa',
    criadoEm: '2026-01-10T12:00:00Z',
    atualizadoEm: '2026-01-10T12:00:00Z',
    modelo: 'juridico',
    idioma: 'pt-BR',
    midia: { arquivo: 'audiencia-longa.mp3', duracaoS: Math.ceil(tempo), sha256: 'c'.repeat(64) },
    metadados: { processo: '0001234-56.2026.8.26.0100' },
    vocabulario: [],
    falantes: [
      { id: 'f1', nome: 'Juíza' },
      { id: 'f2', nome: 'Testemunha' },
      { id: 'f3', nome: 'Defensor' },
    ],
    segmentos,
  };
}

// Estatísticas em ms, com uma casa.
function mediana(v: number[]): number {
  const o = [...v].sort((a, b) => a - b);
  return o.length === 0 ? NaN : o[Math.floor((o.length - 1) / 2)]!;
}
function p95(v: number[]): number {
  const o = [...v].sort((a, b) => a - b);
  return o.length === 0 ? NaN : o[Math.min(o.length - 1, Math.ceil(o.length * 0.95) - 1)]!;
}
const ms = (x: number) => (Number.isFinite(x) ? x.toFixed(1) : '—');

// Instala na página os relógios de teclas: tratamento (do keydown ao fim das microtarefas do último
// evento da tecla), tecla → pintura (do carimbo do evento ao fim do quadro seguinte) e, na busca, tecla →
// resultado (do carimbo ao fim do quadro que pinta a primeira mudança da contagem ou da lista depois da
// tecla, seja na tarefa dela ou logo depois).
export const RELOGIOS = `(() => {
  if (window.__medidas) return;
  const m = { teclas: [] };
  window.__medidas = m;
  let atual = null;
  // Só as teclas da busca são observadas, e só a contagem e a lista, até a primeira mudança, em meio segundo.
  const observador = new MutationObserver(() => {
    observador.disconnect();
    const a = atual;
    if (!a || a.mudou || performance.now() - a.inicio > 500) return;
    a.mudou = true;
    // Na tarefa da própria tecla, o quadro é o da tecla. Depois, a medida corre à frente dos temporizadores que o
    // quadro deixou (a sobra da lista), como a pintura de uma tecla corre à frente dos que a tecla deixou.
    if (a.aberta) { a.naTecla = true; return; }
    requestAnimationFrame(() => {
      scheduler.postTask(() => { a.resultado = performance.now() - a.carimbo; }, { priority: 'user-blocking' });
    });
  });
  // Só os eventos da mesma tecla (na mesma tarefa do keydown) contam: um texto inserido sem tecla
  // (como "ê" digitado pelo Playwright) não estende a tecla anterior.
  const fim = () => { if (atual && atual.aberta) { const a = atual; queueMicrotask(() => { a.fimTratamento = performance.now(); }); } };
  window.addEventListener('keydown', (e) => {
    const a = { carimbo: e.timeStamp, inicio: performance.now(), fimTratamento: 0, pintura: 0, resultado: NaN, mudou: false, naTecla: false, aberta: true };
    setTimeout(() => { a.aberta = false; }, 0);
    atual = a;
    m.teclas.push(a);
    observador.disconnect();
    if (e.target instanceof HTMLInputElement && e.target.type === 'search') {
      for (const alvo of document.querySelectorAll('.editor-busca-status, .lista-falas')) {
        observador.observe(alvo, { subtree: true, childList: true, characterData: true, attributes: true });
      }
    }
    requestAnimationFrame(() => {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => { a.pintura = performance.now() - a.carimbo; if (a.naTecla) a.resultado = a.pintura; };
      canal.port2.postMessage(0);
    });
  }, true);
  window.addEventListener('keydown', fim);
  window.addEventListener('input', fim);
})()`;

interface Tecla {
  tratamento: number;
  pintura: number;
  resultado: number;
}

export async function teclasMedidas(pagina: Page, desde: number): Promise<Tecla[]> {
  await pagina.waitForTimeout(100);
  return pagina.evaluate(
    (d) =>
      (
        window as unknown as {
          __medidas: { teclas: { inicio: number; fimTratamento: number; pintura: number; resultado: number }[] };
        }
      ).__medidas.teclas
        .slice(d)
        .map((t) => ({ tratamento: t.fimTratamento - t.inicio, pintura: t.pintura, resultado: t.resultado })),
    desde,
  );
}

export async function quantasTeclas(pagina: Page): Promise<number> {
  return pagina.evaluate(() => (window as unknown as { __medidas: { teclas: unknown[] } }).__medidas.teclas.length);
}

interface Abertura {
  total: number;
  editavel: number;
  nucleo: number;
  transferencia: number;
  resto: number;
}

// Clica em "Abrir documento .vbt" e espera a primeira fala pintada (o começo do documento pode chegar
// antes, só para ler) e depois a primeira fala editável; o diálogo responde o documento longo.
async function abrir(pagina: Page): Promise<Abertura> {
  await pagina.getByRole('navigation', { name: 'Navegação principal' }).getByRole('button', { name: 'Documento' }).click();
  const botao = pagina.getByRole('button', { name: 'Abrir documento .vbt' });
  await botao.waitFor();
  return botao.evaluate(async (el) => {
    performance.clearResourceTimings();
    // O quadro em que o elemento já está no documento é pintado logo depois dos callbacks de animação
    // dele: a tarefa marcada ali roda depois dessa pintura.
    const pintado = (seletor: string) =>
      new Promise<number>((r) => {
        const olhar = () =>
          document.querySelector(seletor) ? setTimeout(() => r(performance.now()), 0) : requestAnimationFrame(olhar);
        requestAnimationFrame(olhar);
      });
    const t0 = performance.now();
    (el as HTMLButtonElement).click();
    const t1 = await pintado('[data-indice="0"]');
    const t2 = await pintado('[data-indice="0"] textarea:not([readonly])');
    const e = performance
      .getEntriesByType('resource')
      .filter((x) => x.name.endsWith('/_ponte/AbrirDocumento'))
      .at(-1) as PerformanceResourceTiming | undefined;
    if (!e) return { total: t1 - t0, editavel: t2 - t0, nucleo: NaN, transferencia: NaN, resto: NaN };
    return {
      total: t1 - t0,
      editavel: t2 - t0,
      nucleo: e.responseStart - t0,
      transferencia: e.responseEnd - e.responseStart,
      resto: t2 - e.responseEnd,
    };
  });
}

// Maior intervalo sem a thread principal responder (batida de 4 ms) e tarefas longas, de logo depois
// da tecla (a tecla tem medida própria) até depois da resposta do salvamento, que parte 450 ms depois dela.
async function bloqueioDoSalvamento(pagina: Page, caixa: string): Promise<{ bloqueio: number; longas: number }> {
  const salvo = pagina.waitForResponse((r) => r.url().endsWith('/_ponte/SalvarDocumento'), { timeout: 30_000 });
  await pagina.locator(caixa).press('End');
  await pagina.keyboard.type('x');
  await pagina.waitForTimeout(150);
  await pagina.evaluate(() => {
    const w = window as unknown as { __batida: { maior: number; longas: number; parar: () => void } };
    let ultima = performance.now();
    const estado = { maior: 0, longas: 0, parar: () => {} };
    const intervalo = setInterval(() => {
      const agora = performance.now();
      estado.maior = Math.max(estado.maior, agora - ultima - 4);
      ultima = agora;
    }, 4);
    const obs = new PerformanceObserver((lista) => {
      for (const e of lista.getEntries()) estado.longas = Math.max(estado.longas, e.duration);
    });
    obs.observe({ type: 'longtask' });
    estado.parar = () => {
      clearInterval(intervalo);
      obs.disconnect();
    };
    w.__batida = estado;
  });
  await salvo;
  await pagina.waitForTimeout(300);
  return pagina.evaluate(() => {
    const w = window as unknown as { __batida: { maior: number; longas: number; parar: () => void } };
    w.__batida.parar();
    return { bloqueio: w.__batida.maior, longas: w.__batida.longas };
  });
}

// Rolagem rápida: `passo` pixels por quadro; conta os quadros pintados com parte da vista sem linhas.
async function rolagemRapida(pagina: Page, passo: number, quadros: number) {
  return pagina.evaluate(
    async ({ passo, quadros }) => {
      const lista = document.querySelector('.lista-falas') as HTMLElement;
      lista.scrollTop = 0;
      await new Promise((r) => setTimeout(r, 300));
      let vazios = 0;
      let maior = 0;
      const longos: string[] = [];
      let anterior = 0;
      await new Promise<void>((r) => {
        let n = 0;
        const quadro = (t: number) => {
          if (anterior) maior = Math.max(maior, t - anterior);
          // Um quadro perdido, ou mais, a 60 Hz.
          if (anterior && t - anterior > 20) longos.push(`${n}:${Math.round(t - anterior)}`);
          anterior = t;
          lista.scrollTop += passo;
          // O que este quadro vai pintar: a nova posição com as linhas que já estão no DOM.
          const topo = lista.scrollTop;
          const fundo = topo + lista.clientHeight;
          const faixas = [...lista.querySelectorAll<HTMLElement>('.lista-posicao')]
            .map((el) => [el.offsetTop, el.offsetTop + el.offsetHeight] as const)
            .sort((a, b) => a[0] - b[0]);
          let coberto = topo;
          for (const [de, ate] of faixas) {
            if (de > coberto + 1) break;
            coberto = Math.max(coberto, ate);
          }
          if (coberto < fundo - 1) vazios++;
          if (++n < quadros) requestAnimationFrame(quadro);
          else r();
        };
        requestAnimationFrame(quadro);
      });
      return { vazios, maior, longos };
    },
    { passo, quadros },
  );
}

interface Evento {
  name: string;
  ph: string;
  ts: number;
  dur?: number;
  pid: number;
  tid: number;
  args?: { name?: string };
}

// Trabalho da thread principal da página por quadro, de um registro do Chromium (o mesmo que o painel de
// desempenho dele grava): `total` soma as tarefas de nível mais alto entre dois começos de quadro (script,
// estilo, layout, pintura, coleta de lixo); `script`, só os callbacks de quadro (ler a posição, achar a fala
// e a palavra, desenhar de novo o que mudou e a faixa de ondas).
interface PorQuadro {
  total: number[];
  script: number[];
}

function trabalhoPorQuadro(eventos: Evento[]): PorQuadro {
  const principais = eventos.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  let melhor: PorQuadro = { total: [], script: [] };
  for (const t of principais) {
    const daThread = eventos.filter((e) => e.pid === t.pid && e.tid === t.tid);
    const inicios = daThread.filter((e) => e.name === 'AnimationFrame' && e.ph === 'b').map((e) => e.ts).sort((a, b) => a - b);
    if (inicios.length < 2) continue;
    const somar = (nome: string) => {
      const porQuadro = new Array<number>(inicios.length - 1).fill(0);
      for (const e of daThread) {
        if (e.ph !== 'X' || e.name !== nome || !e.dur) continue;
        if (e.ts < inicios[0]! || e.ts >= inicios[inicios.length - 1]!) continue;
        // O quadro em que o evento começou (busca binária nos começos).
        let baixo = 0;
        let alto = inicios.length - 2;
        while (baixo < alto) {
          const meio = (baixo + alto + 1) >> 1;
          if (inicios[meio]! <= e.ts) baixo = meio;
          else alto = meio - 1;
        }
        porQuadro[baixo] = porQuadro[baixo]! + e.dur / 1000;
      }
      return porQuadro;
    };
    if (inicios.length - 1 > melhor.total.length) {
      melhor = { total: somar('ThreadControllerImpl::RunTask'), script: somar('FireAnimationFrame') };
    }
  }
  return melhor;
}

// Toca a gravação por alguns segundos com o registro do Chromium ligado: o editor lê a posição a cada
// quadro, realça a palavra ouvida e a lista acompanha a fala. Parado, o mesmo tempo dá a base.
async function acompanharPalavra(pagina: Page, tocar: boolean): Promise<PorQuadro> {
  const navegador = pagina.context().browser()!;
  const player = pagina.getByRole('region', { name: 'Player de áudio' });
  await player.locator('button[aria-label="Tocar"]:not([disabled]), button[aria-label="Pausar"]').waitFor({ timeout: 30_000 });
  await navegador.startTracing(pagina, { categories: ['devtools.timeline', 'toplevel'] });
  if (tocar) await player.getByRole('button', { name: 'Tocar' }).click();
  await pagina.waitForTimeout(4000);
  const bruto = await navegador.stopTracing();
  if (process.env.VBT_REGISTRO) await writeFile(`${process.env.VBT_REGISTRO}-${tocar ? 'tocando' : 'parado'}.json`, bruto);
  const registro = JSON.parse(bruto.toString()) as { traceEvents: Evento[] };
  if (tocar) await player.getByRole('button', { name: 'Pausar' }).click();
  return trabalhoPorQuadro(registro.traceEvents);
}

interface Resultado {
  abertura: Abertura[];
  parse: number;
  tamanhoMiB: number;
  teclas: Tecla[];
  desfazer: Tecla[];
  salvamentos: { bloqueio: number; longas: number }[];
  busca: Tecla[];
  teclasComBusca: Tecla[];
  tocando: PorQuadro;
  parado: PorQuadro;
  rolagem: { vazios: number; maior: number; longos: string[] }[];
}

async function medir(build: string): Promise<Resultado> {
  let vbt = '';
  const amb: Ambiente = await iniciarAmbiente({
    nome: 'desempenho-editor',
    pastaBuild: build,
    janela: { width: 1200, height: 850 },
    preparar: async (pastas) => {
      const pasta = join(pastas.raiz, 'longa');
      await mkdir(pasta, { recursive: true });
      vbt = join(pasta, 'audiencia-longa.vbt');
      // Compacto, como o próprio aplicativo grava os documentos.
      await writeFile(vbt, JSON.stringify(documentoLongo(QUANTIDADE)));
      // A gravação curta do ambiente é a de origem no índice da pasta: o começo da audiência toca.
      const indice = { 'audiencia-longa': { original: pastas.gravacao, titulo: 'Audiência longa', sha256: 'c'.repeat(64) } };
      await writeFile(join(pasta, 'indice.json'), JSON.stringify(indice));
    },
    respostasDialogos: () => Array.from({ length: ABERTURAS }, () => vbt),
  });
  try {
    const { pagina } = amb;
    let respostaAbrir = '';
    const r: Resultado = {
      abertura: [],
      parse: NaN,
      tamanhoMiB: NaN,
      teclas: [],
      desfazer: [],
      salvamentos: [],
      busca: [],
      teclasComBusca: [],
      tocando: { total: [], script: [] },
      parado: { total: [], script: [] },
      rolagem: [],
    };
    for (let i = 0; i < ABERTURAS; i++) {
      if (i > 0) {
        // Recarregar pelo endereço com o token, como a janela do aplicativo faz.
        const pronta = pagina.waitForResponse((x) => x.url().endsWith('/_ponte/TelaPronta') && x.ok());
        await pagina.goto(`${amb.origem}/?t=${amb.token}`);
        await pronta;
      }
      const resposta = pagina.waitForResponse((x) => x.url().endsWith('/_ponte/AbrirDocumento'));
      r.abertura.push(await abrir(pagina));
      if (i === ABERTURAS - 1) respostaAbrir = await (await resposta).text().catch(() => '');
    }
    await pagina.evaluate(RELOGIOS);

    // Tecla numa fala do começo, com pausas curtas (sem salvar no meio).
    const caixa = '[data-indice="1"] textarea';
    await pagina.locator(caixa).click();
    await pagina.locator(caixa).press('End');
    let desde = await quantasTeclas(pagina);
    for (let i = 0; i < TECLAS; i++) {
      await pagina.keyboard.press('a');
      await pagina.waitForTimeout(60);
    }
    r.teclas = await teclasMedidas(pagina, desde);

    desde = await quantasTeclas(pagina);
    for (let i = 0; i < 10; i++) {
      await pagina.keyboard.press('Control+z');
      await pagina.waitForTimeout(60);
    }
    r.desfazer = await teclasMedidas(pagina, desde);
    await pagina.waitForTimeout(1500);

    for (let i = 0; i < SALVAMENTOS; i++) {
      r.salvamentos.push(await bloqueioDoSalvamento(pagina, caixa));
      await pagina.waitForTimeout(500);
    }

    const busca = pagina.getByRole('searchbox', { name: 'Buscar no texto' });
    for (let volta = 0; volta < 2; volta++) {
      await busca.fill('');
      await busca.click();
      desde = await quantasTeclas(pagina);
      for (const letra of 'audiência 1999') {
        await pagina.keyboard.type(letra);
        await pagina.waitForTimeout(60);
      }
      const bt = await teclasMedidas(pagina, desde);
      if (process.env.DETALHE) console.log('BUSCA', bt.map((x) => `${x.tratamento.toFixed(1)}/${x.pintura.toFixed(1)}/${x.resultado.toFixed(0)}`).join(' '));
      r.busca.push(...bt);
    }
    // Com a busca ativa, teclas na fala achada: cada uma muda um texto que a busca tem de contar de novo.
    const achada = pagina.locator('[data-indice="1999"] textarea');
    await achada.click();
    await achada.press('End');
    desde = await quantasTeclas(pagina);
    for (let i = 0; i < TECLAS; i++) {
      await pagina.keyboard.press('a');
      await pagina.waitForTimeout(60);
    }
    r.teclasComBusca = await teclasMedidas(pagina, desde);
    await busca.fill('');
    // As linhas fora da vista perdem o realce depois da pintura: o quadro parado não mede a busca apagada.
    await pagina.waitForTimeout(1000);

    r.parado = await acompanharPalavra(pagina, false);
    r.tocando = await acompanharPalavra(pagina, true);

    for (let i = 0; i < 3; i++) r.rolagem.push(await rolagemRapida(pagina, 250, 120));
    // Com DETALHE, em que quadro de cada rolagem caiu cada quadro longo ("quadro:ms").
    if (process.env.DETALHE) console.log('ROLAGEM', JSON.stringify(r.rolagem.map((x) => x.longos)));

    // Quanto da abertura é só ler o JSON: a resposta recebida, lida de novo à parte.
    const parse = await pagina.evaluate((texto) => {
      if (texto === '') return { parse: NaN, tamanho: NaN };
      const t0 = performance.now();
      JSON.parse(texto);
      return { parse: performance.now() - t0, tamanho: texto.length };
    }, respostaAbrir);
    r.parse = parse.parse;
    r.tamanhoMiB = parse.tamanho / 1048576;
    return r;
  } finally {
    await amb.encerrar();
  }
}

function tabela(nomes: string[], resultados: Resultado[]): string {
  const linhas: [string, (r: Resultado) => string][] = [
    ['abrir → primeiras falas, mediana (ms)', (r) => ms(mediana(r.abertura.map((a) => a.total)))],
    ['abrir → falas editáveis, mediana (ms)', (r) => ms(mediana(r.abertura.map((a) => a.editavel)))],
    ['  pedido → primeiro byte da resposta (ms)', (r) => ms(mediana(r.abertura.map((a) => a.nucleo)))],
    ['  transferência da resposta (ms)', (r) => ms(mediana(r.abertura.map((a) => a.transferencia)))],
    ['  fim da resposta → editáveis pintadas (ms)', (r) => ms(mediana(r.abertura.map((a) => a.resto)))],
    // O corpo da resposta lido pelo protocolo do navegador às vezes não chega (12 MiB): sem ele, "—".
    ['  só JSON.parse da resposta (ms)', (r) => ms(r.parse)],
    ['tecla numa fala: tratamento, mediana (ms)', (r) => ms(mediana(r.teclas.map((t) => t.tratamento)))],
    ['tecla numa fala: tratamento, p95 (ms)', (r) => ms(p95(r.teclas.map((t) => t.tratamento)))],
    ['tecla → pintura, mediana (ms)', (r) => ms(mediana(r.teclas.map((t) => t.pintura)))],
    ['tecla → pintura, p95 (ms)', (r) => ms(p95(r.teclas.map((t) => t.pintura)))],
    ['desfazer → pintura, mediana (ms)', (r) => ms(mediana(r.desfazer.map((t) => t.pintura)))],
    ['salvamento automático: maior bloqueio (ms)', (r) => ms(Math.max(...r.salvamentos.map((s) => s.bloqueio)))],
    ['tecla na busca: tratamento, mediana (ms)', (r) => ms(mediana(r.busca.map((t) => t.tratamento)))],
    ['tecla na busca: tratamento, p95 (ms)', (r) => ms(p95(r.busca.map((t) => t.tratamento)))],
    ['tecla na busca → pintura, p95 (ms)', (r) => ms(p95(r.busca.map((t) => t.pintura)))],
    ['tecla na busca → resultado pintado, p95 (ms)', (r) => ms(p95(r.busca.map((t) => t.resultado).filter(Number.isFinite)))],
    ['tecla numa fala com a busca ativa: tratamento, p95 (ms)', (r) => ms(p95(r.teclasComBusca.map((t) => t.tratamento)))],
    ['tecla com a busca ativa → pintura, p95 (ms)', (r) => ms(p95(r.teclasComBusca.map((t) => t.pintura)))],
    ['tocando: script por quadro, mediana / p95 (ms)', (r) => `${ms(mediana(r.tocando.script))} / ${ms(p95(r.tocando.script))}`],
    ['tocando: thread principal por quadro, med. / p95 (ms)', (r) => `${ms(mediana(r.tocando.total))} / ${ms(p95(r.tocando.total))}`],
    ['  parado: thread principal por quadro, med. / p95 (ms)', (r) => `${ms(mediana(r.parado.total))} / ${ms(p95(r.parado.total))}`],
    ['  quadros tocando / parado', (r) => `${r.tocando.total.length} / ${r.parado.total.length}`],
    ['rolagem rápida: quadro mais longo (ms)', (r) => ms(Math.max(...r.rolagem.map((x) => x.maior)))],
    ['rolagem rápida: quadros acima de 20 ms (de 360)', (r) => String(r.rolagem.reduce((s, x) => s + x.longos.length, 0))],
    ['rolagem rápida: quadros com área vazia (de 360)', (r) => String(r.rolagem.reduce((s, x) => s + x.vazios, 0))],
  ];
  const largura = Math.max(...linhas.map(([n]) => n.length));
  const cab = `${'medida'.padEnd(largura)} | ${nomes.map((n) => n.padStart(13)).join(' | ')}`;
  return [cab, '-'.repeat(cab.length), ...linhas.map(([n, f]) => `${n.padEnd(largura)} | ${resultados.map((r) => f(r).padStart(13)).join(' | ')}`)].join('\n');
}

describe(`editor com ${QUANTIDADE} falas no Chromium`, () => {
  const resultados: Resultado[] = [];
  afterAll(() => {
    const nomes = BUILDS.length === 2 ? ['antes', 'depois'] : BUILDS.map((_, i) => `build ${i + 1}`);
    console.log(`\n${tabela(nomes, resultados)}\n`);
  });
  it('mede cada build', async () => {
    for (const build of BUILDS) resultados.push(await medir(build));
  });
});
