// Lista virtual: janela desenhada, ancoragem da rolagem, pedidos de foco, Tab entre linhas e reconstrução.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Segmento } from '../../comum/tipos';
import { falantesPadrao, fala } from '../modelo/documentoDeTeste';
import { IndiceAlturas } from './indiceAlturas';
import { ListaFalas, linhasDesenhadas, type AlcaLista } from './ListaFalas';
import { alturasFalsas, instalarMedidasFalsas, notificarRedimensionamento } from './medidasFalsas';

beforeEach(instalarMedidasFalsas);
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const criarFalas = (n: number): Segmento[] =>
  Array.from({ length: n }, (_, i) => fala(`s${i}`, `texto ${i}`, { inicio: i * 2, fim: i * 2 + 2 }));

function montar(falas = criarFalas(100), extra: { indiceAtivo?: number; acompanhar?: boolean; busca?: string } = {}) {
  const alca = createRef<AlcaLista>();
  const despachar = vi.fn();
  const props = (f: Segmento[], e: typeof extra) => ({
    falas: f,
    falantes: falantesPadrao,
    indiceAtivo: e.indiceAtivo ?? -1,
    selecionadaId: '',
    acompanhar: e.acompanhar ?? false,
    busca: e.busca ?? '',
    despachar,
    selecionar: vi.fn(),
    tocarEm: vi.fn(),
  });
  const r = render(<ListaFalas ref={alca} {...props(falas, extra)} />);
  return {
    despachar,
    alca: () => alca.current!,
    refazer: (f: Segmento[], e = extra) => r.rerender(<ListaFalas ref={alca} {...props(f, e)} />),
  };
}

const lista = () => screen.getByRole('list', { name: 'Falas da degravação' });
const desenhadas = () => [...document.querySelectorAll('[data-indice]')].map((e) => Number(e.getAttribute('data-indice')));
const intervalo = (de: number, ate: number) => Array.from({ length: ate - de + 1 }, (_, k) => de + k);
const alturaConteudo = () => (lista().firstElementChild as HTMLElement).style.height;
const topoDaLinha = (i: number) => (document.querySelector(`[data-indice="${i}"]`)!.parentElement as HTMLElement).style.top;

// A sobra fora da vista chega depois da pintura: um quadro e uma tarefa.
const esperarSobra = () => act(() => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0))));

// Rolando, a vista entra inteira no mesmo desenho; a sobra cresce aos poucos, um desenho depois de cada pintura.
async function esperarSobraCompleta() {
  for (let k = 0; k < 12; k++) await esperarSobra();
}

function rolar(y: number) {
  lista().scrollTop = y;
  fireEvent.scroll(lista());
}

describe('ListaFalas', () => {
  it('sem falas mostra o aviso e nenhuma lista', () => {
    montar([]);
    expect(screen.getByText('Este documento ainda não tem falas para revisar.')).toBeTruthy();
    expect(screen.queryByRole('list')).toBeNull();
  });

  it.each([
    ['no topo', 0, intervalo(0, 15)],
    ['no meio, descendo (duas vistas abaixo)', 4000, intervalo(42, 72)],
    ['no fim', 7400, intervalo(85, 99)],
    ['além do fim', 1e6, intervalo(85, 99)],
  ])('desenha a vista com sobra acima e abaixo (%s)', async (_nome, y, esperadas) => {
    montar();
    await esperarSobra();
    act(() => rolar(y));
    const topo = Math.min(y, 7400);
    const naVista = intervalo(Math.floor(topo / 80), Math.ceil((topo + 600) / 80) - 1);
    expect(naVista.filter((i) => !desenhadas().includes(i))).toEqual([]);
    await esperarSobraCompleta();
    expect(desenhadas()).toEqual(esperadas);
    expect(alturaConteudo()).toBe('8000px');
  });

  it('numa vista baixa a sobra tem um mínimo em pixels, dobrado no sentido da rolagem', () => {
    const indice = new IndiceAlturas(1000);
    expect(linhasDesenhadas(indice, 8000, 300, [], 0)).toEqual(intervalo(92, 111));
    expect(linhasDesenhadas(indice, 8000, 300, [], 1)).toEqual(intervalo(92, 118));
    expect(linhasDesenhadas(indice, 8000, 300, [], 0, false)).toEqual(intervalo(100, 103));
  });

  it('subindo, a sobra maior fica acima da vista', async () => {
    montar();
    await esperarSobra();
    act(() => rolar(6000));
    act(() => rolar(4000));
    await esperarSobraCompleta();
    expect(desenhadas()).toEqual(intervalo(35, 65));
  });

  it('compensa a rolagem quando uma linha acima da vista cresce', async () => {
    montar();
    await esperarSobra();
    act(() => rolar(800));
    alturasFalsas.set('s8', 110);
    act(() => notificarRedimensionamento());
    expect(lista().scrollTop).toBe(830);
    expect(topoDaLinha(10)).toBe('830px');

    // A linha no topo da vista e as de dentro dela não deslocam a vista.
    alturasFalsas.set('s10', 100).set('s12', 90.2);
    act(() => notificarRedimensionamento());
    expect(lista().scrollTop).toBe(830);
    expect(alturaConteudo()).toBe(`${8000 + 30 + 20 + 10.2}px`);
  });

  it('depois de um salto, a fala do salto fica onde foi posta quando as de cima, já à vista, são medidas maiores', async () => {
    const { alca } = montar();
    await esperarSobra();
    alturasFalsas.set('s58', 200).set('s59', 160);
    act(() => alca().irPara(60));
    const posto = 4800 - (600 - 80) / 2;
    expect(lista().scrollTop).toBe(posto + 120 + 80);
    expect(Number.parseFloat(topoDaLinha(60)) - lista().scrollTop).toBe(4800 - posto);

    // Uma linha já medida que cresce depois (o texto editado) não desloca a vista: a 59 está abaixo do topo dela.
    const antes = lista().scrollTop;
    alturasFalsas.set('s59', 240);
    act(() => notificarRedimensionamento());
    expect(lista().scrollTop).toBe(antes);
  });

  it('abre e salta desenhando só a vista; as linhas de antes saem e a sobra vem depois da pintura', async () => {
    const { alca } = montar();
    expect(desenhadas()).toEqual(intervalo(0, 7));
    await esperarSobra();
    expect(desenhadas()).toEqual(intervalo(0, 15));
    act(() => alca().irPara(70));
    expect(desenhadas()).toEqual([...intervalo(0, 15), ...intervalo(66, 74)]);
    await esperarSobra();
    expect(desenhadas()).toEqual(intervalo(59, 81));

    // Um salto para dentro da sobra não monta nem desmonta linha alguma antes da pintura.
    const linha = (i: number) => document.querySelector(`[data-indice="${i}"]`);
    const antes = intervalo(59, 81).map(linha);
    act(() => alca().irPara(79));
    expect(intervalo(59, 81).map(linha)).toEqual(antes);
    expect(desenhadas()).toEqual(intervalo(59, 83));
  });

  it('numa tecla da busca redesenha só a vista antes da pintura; as outras linhas desenhadas, logo depois', async () => {
    const falas = criarFalas(100);
    const { alca, refazer } = montar(falas);
    await esperarSobra();
    const comRealce = () =>
      [...document.querySelectorAll('[data-indice]')].filter((e) => e.querySelector('mark')).map((e) => Number(e.getAttribute('data-indice')));
    act(() => {
      alca().soAVistaAntes();
      refazer(falas, { busca: 'texto' });
    });
    expect(desenhadas()).toEqual(intervalo(0, 15));
    expect(comRealce()).toEqual(intervalo(0, 7));
    await esperarSobra();
    expect(comRealce()).toEqual(intervalo(0, 15));
  });

  it('linhas que encolhem completam só a vista até a pintura; a sobra que faltou vem de uma vez depois', async () => {
    montar();
    await esperarSobra();
    expect(desenhadas()).toEqual(intervalo(0, 15));
    // A busca apagada: todas as linhas perdem a faixa de realce.
    for (let i = 0; i < 100; i++) alturasFalsas.set(`s${i}`, 40);
    act(() => notificarRedimensionamento());
    expect(desenhadas()).toEqual(intervalo(0, 15));
    // Depois de cada pintura, uma leva: as linhas ainda não medidas contam 80 px, e cada leva medida pede a seguinte.
    await esperarSobra();
    expect(desenhadas()).toEqual(intervalo(0, 23));
    for (let i = 0; i < 5; i++) await esperarSobra();
    expect(desenhadas()).toEqual(intervalo(0, 30));
  });

  it('rolando, linhas novas um pixel menores que a estimativa não adiam a sobra', async () => {
    for (let i = 0; i < 100; i++) alturasFalsas.set(`s${i}`, 79);
    montar();
    await esperarSobra();
    // Cada quadro de uma rolagem rápida monta algumas linhas à frente, que medem 79 px: a sobra segue desenhada (só
    // a vista iria até a linha ~(y + 600) / 79).
    for (const y of [250, 500, 750, 1000]) {
      act(() => rolar(y));
      expect(desenhadas().at(-1)).toBeGreaterThan(Math.ceil((y + 600) / 79) + 4);
      await esperarSobra();
    }
  });

  it('leva a vista e o foco a uma linha distante e a mantém desenhada enquanto tem o foco', async () => {
    const { alca } = montar();
    act(() => alca().irPara(70, 'texto', [2, 5]));
    const caixa = screen.getByRole('textbox', { name: 'Texto da fala 71' }) as HTMLTextAreaElement;
    expect(document.activeElement).toBe(caixa);
    expect([caixa.selectionStart, caixa.selectionEnd]).toEqual([2, 5]);
    expect(lista().scrollTop).toBe(5600 - (600 - 80) / 2);

    act(() => rolar(0));
    await esperarSobra();
    expect(desenhadas()).toEqual([...intervalo(0, 15), 70]);
    act(() => caixa.blur());
    expect(desenhadas()).toEqual(intervalo(0, 15));
  });

  it('rolando, as linhas que saem servem às falas que entram, cada uma mostrando só a sua; a que tem foco fica', async () => {
    const falas = Array.from({ length: 100 }, (_, i) =>
      fala(`s${i}`, `texto ${i}`, { inicio: i * 2, fim: i * 2 + 2, falanteId: i % 3 === 0 ? 'f2' : 'f1', conferido: i % 2 === 0 }),
    );
    const { despachar } = montar(falas);
    await esperarSobra();
    const linhaDa = (i: number) => document.querySelector<HTMLElement>(`[data-indice="${i}"]`)!;
    fireEvent.mouseEnter(linhaDa(3));
    expect(linhaDa(3).querySelectorAll('.linha-fala-acoes button')).toHaveLength(2);
    // O cursor posto na fala 5 fica com ela: a linha que a mostrava, reaproveitada, divide a fala nova no começo.
    const linha4 = linhaDa(4);
    const caixa4 = linha4.querySelector('textarea')!;
    act(() => caixa4.focus());
    caixa4.setSelectionRange(3, 3);
    fireEvent.keyUp(caixa4);
    const caixa = linhaDa(12).querySelector('textarea')!;
    act(() => caixa.focus());
    const antes = new Set(document.querySelectorAll('.linha-fala'));

    for (let y = 240; y <= 2400; y += 240) act(() => rolar(y));
    await esperarSobra();

    const agora = [...document.querySelectorAll<HTMLElement>('.linha-fala')];
    expect(agora.filter((l) => antes.has(l) && Number(l.dataset.indice) > 15).length).toBeGreaterThan(0);
    for (const linha of agora) {
      const i = Number(linha.dataset.indice);
      expect(linha.dataset.falaId).toBe(`s${i}`);
      expect(linha.getAttribute('aria-label')).toBe(`Fala ${i + 1}, ${i % 3 === 0 ? 'Testemunha' : 'Juíza'}, ${linha.querySelector('.linha-tempo')!.textContent}`);
      expect(linha.querySelector('textarea')!.value).toBe(`texto ${i}`);
      expect(linha.querySelector<HTMLInputElement>('input[type="checkbox"]')!.checked).toBe(i % 2 === 0);
      // As ações mostradas na linha 4 não passam para a fala que a linha passou a mostrar.
      expect(linha.querySelectorAll('.linha-fala-acoes button')).toHaveLength(i === 12 ? 2 : 0);
    }
    expect(document.activeElement).toBe(caixa);
    expect(caixa.closest<HTMLElement>('.linha-fala')!.dataset.falaId).toBe('s12');
    expect(linha4.isConnected && linha4.dataset.falaId !== 's4').toBe(true);
    fireEvent.mouseEnter(linha4);
    fireEvent.click(linha4.querySelector('.linha-fala-acoes button')!);
    expect(despachar).toHaveBeenLastCalledWith(expect.objectContaining({ tipo: 'dividir', segmentoId: linha4.dataset.falaId, cursor: 0 }));
    fireEvent.input(caixa, { target: { value: 'texto 12!' } });
    expect(despachar).toHaveBeenLastCalledWith({ tipo: 'editarTexto', segmentoId: 's12', texto: 'texto 12!' });
  });

  it('não move uma linha já visível e alinha pelo topo uma linha mais alta que a vista', () => {
    const { alca } = montar();
    act(() => alca().irPara(4));
    expect(lista().scrollTop).toBe(0);
    alturasFalsas.set('s3', 900);
    act(() => notificarRedimensionamento());
    act(() => rolar(2000));
    act(() => alca().irPara(3));
    expect(lista().scrollTop).toBe(240);
    act(() => alca().irPara(500, 'texto'));
    expect(lista().scrollTop).toBe(240);
  });

  it('Tab e Shift+Tab passam de uma linha para a outra', () => {
    montar();
    const caixa0 = screen.getByRole('textbox', { name: 'Texto da fala 1' });
    act(() => caixa0.focus());
    fireEvent.keyDown(caixa0, { key: 'Tab' });
    const tempo1 = screen.getByRole('button', { name: 'Ouvir Juíza em [00:00:02]' });
    expect(document.activeElement).toBe(tempo1);
    fireEvent.keyDown(tempo1, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(caixa0);
  });

  it('acompanha a fala ativa quando pedido', () => {
    const { refazer } = montar(criarFalas(100), { indiceAtivo: 0, acompanhar: true });
    refazer(criarFalas(100), { indiceAtivo: 50, acompanhar: false });
    expect(lista().scrollTop).toBe(0);
    refazer(criarFalas(100), { indiceAtivo: 50, acompanhar: true });
    expect(lista().scrollTop).toBe(4000 - 260);
  });

  it('a vista que muda de altura não volta à fala ativa depois de a pessoa ir para outro lugar', () => {
    montar(criarFalas(100), { indiceAtivo: 50, acompanhar: true });
    expect(lista().scrollTop).toBe(4000 - 260);
    act(() => rolar(0));
    Object.defineProperty(lista(), 'clientHeight', { configurable: true, value: 500 });
    act(() => notificarRedimensionamento());
    expect(lista().scrollTop).toBe(0);
  });

  it('refaz as alturas quando o número de falas muda e remede as linhas desenhadas', () => {
    const falas = criarFalas(100);
    const { refazer } = montar(falas);
    act(() => rolar(4000));
    alturasFalsas.set('s50', 200);
    act(() => notificarRedimensionamento());
    act(() => rolar(0));
    alturasFalsas.set('s2', 100);
    act(() => notificarRedimensionamento());
    expect(alturaConteudo()).toBe(`${8000 + 120 + 20}px`);

    const divididas = [...falas.slice(0, 60), fala('nova', 'x'), ...falas.slice(60)];
    refazer(divididas);
    expect(alturaConteudo()).toBe(`${101 * 80 + 20}px`);
  });
});
