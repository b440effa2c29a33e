// Desenho da faixa: janela em volta do cursor, onda alta e baixa, limites das falas nas cores e o cursor.
import { describe, expect, it } from 'vitest';
import { desenharFaixa, inicioDaJanela, type Pincel, type Quadro } from './desenhoFaixa';
import type { Picos } from './picos';

interface Retangulo {
  x: number;
  y: number;
  l: number;
  a: number;
  cor: string;
  alfa: number;
}

// Pincel que anota cada retângulo com a cor e a opacidade do momento.
function pincelAnotador(): Pincel & { retangulos: Retangulo[] } {
  const retangulos: Retangulo[] = [];
  const p = {
    fillStyle: '' as CanvasRenderingContext2D['fillStyle'],
    globalAlpha: 1,
    retangulos,
    clearRect() {},
    fillRect(x: number, y: number, l: number, a: number) {
      retangulos.push({ x, y, l, a, cor: String(p.fillStyle), alfa: p.globalAlpha });
    },
  };
  return p;
}

const CORES = { fundo: 'fundo', onda: 'onda', centro: 'centro', cursor: 'cursor' };

// Baldes de 200 por segundo: cada trecho [segundos, mínimo, máximo].
function picosDe(trechos: [number, number, number][]): Picos {
  const total = trechos.reduce((s, [seg]) => s + seg * 200, 0);
  const minimos = new Int8Array(total);
  const maximos = new Int8Array(total);
  let i = 0;
  for (const [seg, min, max] of trechos) {
    minimos.fill(min, i, i + seg * 200);
    maximos.fill(max, i, i + seg * 200);
    i += seg * 200;
  }
  return { porSegundo: 200, minimos, maximos };
}

const quadro = (extra: Partial<Quadro> = {}): Quadro => ({
  largura: 200,
  altura: 100,
  escala: 1,
  inicioS: 0,
  segundosVisiveis: 2,
  tempoAtual: 0.5,
  ...extra,
});

describe('inicioDaJanela', () => {
  it.each([
    ['cursor no meio', 100, 20, 600, 90],
    ['perto do começo', 3, 20, 600, 0],
    ['perto do fim', 595, 20, 600, 580],
    ['gravação menor que a janela', 5, 20, 10, 0],
    ['tempo que não é número', Number.NaN, 20, 600, 0],
  ])('%s', (_caso, tempo, visiveis, duracao, esperado) => {
    expect(inicioDaJanela(tempo, visiveis, duracao)).toBe(esperado);
  });
});

describe('desenharFaixa', () => {
  it('desenha o trecho baixo perto da linha do meio e o alto na altura toda', () => {
    const p = pincelAnotador();
    desenharFaixa(p, picosDe([[1, -2, 2], [1, -127, 127]]), [], quadro(), CORES, (c) => c);
    const onda = p.retangulos.filter((r) => r.cor === 'onda');
    expect(onda).toHaveLength(200);
    for (const r of onda.slice(0, 100)) expect(r.a).toBeLessThanOrEqual(4);
    for (const r of onda.slice(100)) expect(r.a).toBeGreaterThanOrEqual(96);
  });

  it('um balde alto sozinho não some quando a gravação inteira cabe na faixa', () => {
    const picos = picosDe([[7200, 0, 0]]);
    picos.maximos[123_457] = 127;
    picos.minimos[123_457] = -127;
    const p = pincelAnotador();
    desenharFaixa(p, picos, [], quadro({ largura: 1000, segundosVisiveis: 7200 }), CORES, (c) => c);
    const onda = p.retangulos.filter((r) => r.cor === 'onda');
    const altas = onda.filter((r) => r.a > 50).map((r) => r.x);
    expect(altas).toHaveLength(1);
    expect(Math.abs(altas[0]! - (123_457 / 1_440_000) * 1000)).toBeLessThanOrEqual(1);
  });

  it('marca as falas na cor do falante, o começo de cada uma e o cursor', () => {
    const p = pincelAnotador();
    const limites = [
      { inicio: 0.5, fim: 1.5, cor: 'var(--vbt-voz-1)' },
      { inicio: 5, fim: 6, cor: 'var(--vbt-voz-2)' }, // fora da janela
    ];
    desenharFaixa(p, null, limites, quadro({ tempoAtual: 1 }), CORES, (c) => (c === 'var(--vbt-voz-1)' ? '#123456' : '#999'));
    const fala = p.retangulos.filter((r) => r.cor === '#123456');
    expect(fala).toContainEqual(expect.objectContaining({ x: 50, l: 100, a: 100, alfa: 0.12 })); // fundo da fala
    expect(fala).toContainEqual(expect.objectContaining({ x: 50, l: 100, alfa: 1, y: 97 })); // barra embaixo
    expect(fala).toContainEqual(expect.objectContaining({ x: 50, l: 1, a: 100, alfa: 1 })); // começo
    expect(p.retangulos.some((r) => r.cor === '#999')).toBe(false);
    expect(p.retangulos.at(-1)).toMatchObject({ cor: 'cursor', x: 99, l: 2, a: 100 });
    expect(p.retangulos.some((r) => r.cor === 'onda')).toBe(false);
  });

  it('com muitas falas por pixel, pinta cada pixel uma vez só', () => {
    const p = pincelAnotador();
    const limites = Array.from({ length: 20_000 }, (_, i) => ({ inicio: i * 0.36, fim: i * 0.36 + 0.3, cor: 'voz' }));
    desenharFaixa(p, null, limites, quadro({ largura: 1000, segundosVisiveis: 7200 }), CORES, (c) => c);
    expect(p.retangulos.filter((r) => r.cor === 'voz').length).toBeLessThanOrEqual(3 * 1000);
  });
});
