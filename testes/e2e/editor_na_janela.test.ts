// O editor na janela: cabe sem rolar a página nos tamanhos de janela, contraste dos controles e ícone da página.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Documento, Segmento } from '../../interface/src/comum/tipos';
import { TelaDocumento } from './paginas/documento';
import { iniciarAmbiente, PASTA_CAPTURAS, type Ambiente } from './suporte/ambiente';

const QUANTIDADE = 1200;

function documento(): Documento {
  const segmentos: Segmento[] = Array.from({ length: QUANTIDADE }, (_, i) => ({
    id: `s${i}`,
    falanteId: i % 2 === 0 ? 'f1' : 'f2',
    inicio: i * 3,
    fim: i * 3 + 3,
    texto: `Fala ${i} da audiência, com texto de uma linha só.`,
    ...(i === 1 ? { conferido: true } : {}),
  }));
  return {
    versao: 1,
    id: 'janela',
    titulo: 'Audiência para a janela',
    criadoEm: '2026-01-10T12:00:00Z',
    atualizadoEm: '2026-01-10T12:00:00Z',
    modelo: 'juridico',
    idioma: 'pt-BR',
    midia: { arquivo: 'sem-gravacao.mp3', duracaoS: QUANTIDADE * 3, sha256: 'd'.repeat(64) },
    metadados: {},
    vocabulario: [],
    falantes: [
      { id: 'f1', nome: 'Juíza' },
      { id: 'f2', nome: 'Testemunha' },
    ],
    segmentos,
  };
}

// Contraste WCAG entre o texto e o primeiro fundo opaco do elemento ou de um ancestral.
const CONTRASTE = `(el) => {
  const rgb = (c) => (c.match(/[\\d.]+/g) || []).map(Number);
  const lum = ([r, g, b]) => {
    const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
  };
  let fundo = null;
  for (let a = el; a && !fundo; a = a.parentElement) {
    const c = rgb(getComputedStyle(a).backgroundColor);
    if (c.length === 3 || (c.length === 4 && c[3] > 0.9)) fundo = c;
  }
  fundo = fundo || [255, 255, 255];
  const [l1, l2] = [lum(rgb(getComputedStyle(el).color)), lum(fundo)].sort((x, y) => y - x);
  return (l1 + 0.05) / (l2 + 0.05);
}`;

describe('editor na janela', () => {
  let amb: Ambiente;
  let tela: TelaDocumento;
  const respostas404: string[] = [];

  beforeAll(async () => {
    let vbt = '';
    amb = await iniciarAmbiente({
      nome: 'editor-na-janela',
      janela: { width: 1200, height: 850 },
      preparar: async (pastas) => {
        await mkdir(join(pastas.raiz, 'janela'), { recursive: true });
        vbt = join(pastas.raiz, 'janela', 'janela.vbt');
        await writeFile(vbt, JSON.stringify(documento(), null, 2));
      },
      respostasDialogos: () => [vbt],
    });
    amb.pagina.on('response', (r) => {
      if (r.status() === 404) respostas404.push(new URL(r.url()).pathname);
    });
    tela = new TelaDocumento(amb.pagina);
    // Como a janela do aplicativo, recarrega pelo endereço com o token.
    const pronta = amb.pagina.waitForResponse((r) => r.url().endsWith('/_ponte/TelaPronta'));
    await amb.pagina.goto(amb.app.primeiraLinha.trim());
    await pronta;
    await tela.irPara('Documento');
    await amb.pagina.getByRole('button', { name: 'Abrir documento .vbt' }).click();
    await tela.textoDaFala(1).waitFor();
  });

  afterAll(async () => {
    await amb?.encerrar();
  });

  it.each([
    [1200, 850, 4],
    [900, 640, 2],
  ])('em %i×%i a página não rola e player, busca e %i falas aparecem juntos', async (largura, altura, minimo) => {
    const { pagina } = amb;
    await pagina.setViewportSize({ width: largura, height: altura });
    await pagina.waitForTimeout(300);
    await mkdir(PASTA_CAPTURAS, { recursive: true });
    await pagina.screenshot({ path: join(PASTA_CAPTURAS, `editor-${largura}x${altura}.png`) });
    const medidas = await pagina.evaluate(() => {
      const dentro = (el: Element | null) => {
        if (!el) return false;
        const r = el.getBoundingClientRect();
        return r.top >= 0 && r.bottom <= innerHeight && r.height > 0;
      };
      const lista = document.querySelector('.lista-falas')!.getBoundingClientRect();
      const visiveis = [...document.querySelectorAll('[data-indice]')].filter((el) => {
        const r = el.getBoundingClientRect();
        return r.top >= lista.top && r.bottom <= Math.min(lista.bottom, innerHeight);
      }).length;
      // Onde começa o rótulo de cada botão da navegação (depois do símbolo).
      const rotulos = [...document.querySelectorAll('.navegacao button')].map((b) => {
        const faixa = document.createRange();
        faixa.selectNodeContents(b.lastChild!);
        return Math.round(faixa.getBoundingClientRect().left);
      });
      return {
        rotulos: new Set(rotulos).size,
        rolagemDaPagina: document.scrollingElement!.scrollHeight - innerHeight,
        player: dentro(document.querySelector('.player')),
        busca: dentro(document.querySelector('input[type="search"]')),
        visiveis,
      };
    });
    expect(medidas.rolagemDaPagina).toBeLessThanOrEqual(0);
    expect(medidas.rotulos).toBe(1);
    expect(medidas.player && medidas.busca).toBe(true);
    expect(medidas.visiveis).toBeGreaterThanOrEqual(minimo);
  });

  it('números com milhares do pt-BR, fala conferida marcada e o motivo de o player estar parado', async () => {
    const { pagina } = amb;
    await pagina.setViewportSize({ width: 1200, height: 850 });
    expect(await pagina.locator('.editor-revisao-contagem').innerText()).toBe('1 de 1.200 falas');
    const conferida = pagina.locator('[data-indice="1"]');
    expect(await conferida.getAttribute('class')).toContain('linha-fala--conferida');
    expect(await conferida.locator('.linha-conferida').innerText()).toBe('Conferida');
    expect(await pagina.locator('.player').getByRole('status').innerText()).toContain('Gravação não encontrada neste computador');
    expect(await pagina.getByRole('button', { name: 'Atalhos F1' }).evaluate((el) => el.getBoundingClientRect().height)).toBeLessThan(40);
  });

  it.each(['light', 'dark'] as const)('cada controle mantém 4,5:1 sob o ponteiro, com foco e pressionado (%s)', async (esquema) => {
    const { pagina } = amb;
    await pagina.emulateMedia({ colorScheme: esquema });
    // Os estados visuais são o que se confere: os controles do player ficam habilitados mesmo sem gravação.
    await pagina.evaluate(() => document.querySelectorAll('.player button').forEach((b) => b.removeAttribute('disabled')));
    await pagina.keyboard.press('Escape');
    await pagina.locator('.linha-texto').first().hover();
    const botoes = pagina.locator('.moldura button:visible:not([disabled])');
    const falhas: string[] = [];
    const contraste = async (i: number) => (await botoes.nth(i).evaluate(`(${CONTRASTE})`)) as unknown as number;
    for (let i = 0; i < (await botoes.count()); i++) {
      const botao = botoes.nth(i);
      const nome = (await botao.getAttribute('aria-label')) ?? (await botao.innerText());
      await botao.hover();
      const sob = await contraste(i);
      // Pressionado sem clicar: o botão é solto fora dele.
      await pagina.mouse.down();
      const pressionado = await contraste(i);
      await pagina.mouse.move(2, 2);
      await pagina.mouse.up();
      await botao.focus();
      const foco = await contraste(i);
      const menor = Math.min(sob, pressionado, foco);
      if (menor < 4.5) falhas.push(`${nome}: ${menor.toFixed(2)}:1`);
    }
    expect(falhas).toEqual([]);
    expect(respostas404).toEqual([]);
  });
});
