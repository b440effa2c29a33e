// Índice de alturas: somas contra uma referência ingênua, limites de indiceEm e atualizações ignoradas.
import { describe, expect, it } from 'vitest';
import { ALTURA_PADRAO, IndiceAlturas } from './indiceAlturas';

function referencia(alturas: number[]) {
  const topo = (i: number) => alturas.slice(0, Math.max(0, i)).reduce((a, b) => a + b, 0);
  const indiceEm = (y: number) => {
    const total = topo(alturas.length);
    const alvo = Math.min(Math.max(y, 0), total);
    for (let i = 0; i < alturas.length; i++) if (alvo < topo(i + 1)) return i;
    return alturas.length - 1;
  };
  return { topo, indiceEm };
}

describe('IndiceAlturas', () => {
  it('concorda com a soma ingênua depois de atualizações em qualquer ordem', () => {
    for (const n of [1, 2, 3, 7, 8, 13, 64, 100]) {
      const indice = new IndiceAlturas(n);
      const alturas = Array.from({ length: n }, () => ALTURA_PADRAO);
      for (let passo = 0; passo < n * 2; passo++) {
        const linha = (passo * 7919) % n;
        const altura = 20 + ((passo * 37) % 200) + 0.25;
        if (indice.atualizar(linha, altura) !== 0) alturas[linha] = altura;
      }
      const ref = referencia(alturas);
      expect(indice.alturaTotal()).toBeCloseTo(ref.topo(n), 6);
      for (let i = 0; i <= n; i++) expect(indice.topo(i)).toBeCloseTo(ref.topo(i), 6);
      for (let i = 0; i < n; i++) {
        expect(indice.altura(i)).toBe(alturas[i]);
        expect(indice.indiceEm(indice.topo(i))).toBe(i);
        expect(indice.indiceEm(indice.topo(i) + alturas[i]! / 2)).toBe(ref.indiceEm(ref.topo(i) + alturas[i]! / 2));
      }
    }
  });

  it.each([
    ['negativo', -50, 0],
    ['zero', 0, 0],
    ['topo exato da segunda linha', 80, 1],
    ['logo antes do fim da primeira', 79.99, 0],
    ['o fim exato', 240, 2],
    ['além do fim', 1e9, 2],
  ])('indiceEm com deslocamento %s', (_nome, y, linha) => {
    expect(new IndiceAlturas(3).indiceEm(y)).toBe(linha);
  });

  it('lista vazia ou negativa', () => {
    for (const n of [0, -4]) {
      const indice = new IndiceAlturas(n);
      expect([indice.tamanho(), indice.alturaTotal(), indice.indiceEm(100), indice.topo(3)]).toEqual([0, 0, 0, 0]);
    }
  });

  it.each([
    ['linha fora da lista', 3, 120],
    ['linha negativa', -1, 120],
    ['altura zero', 1, 0],
    ['altura negativa', 1, -5],
    ['altura NaN', 1, Number.NaN],
    ['altura infinita', 1, Number.POSITIVE_INFINITY],
    ['tremor sub-pixel', 1, 80.4],
  ])('ignora %s', (_nome, linha, altura) => {
    const indice = new IndiceAlturas(3);
    expect(indice.atualizar(linha, altura)).toBe(0);
    expect(indice.alturaTotal()).toBe(240);
  });

  it('devolve a variação aplicada e fora da lista a altura é 0', () => {
    const indice = new IndiceAlturas(3);
    expect(indice.atualizar(1, 110.5)).toBe(30.5);
    expect(indice.atualizar(1, 80)).toBe(-30.5);
    expect([indice.altura(-1), indice.altura(3), indice.topo(99)]).toEqual([0, 0, 240]);
  });
});
