// Corte em peças, linhas e legendas: limites de 42 pontos de código e posições das peças.
import { describe, expect, it } from 'vitest';
import { agruparTrechos, montarLinhas, partirPalavra, textoDaLinha } from './cortes';

describe('partirPalavra', () => {
  it('cuts a 100-code-point word into 42, 42 and 16 with positions inside its word', () => {
    const pecas = partirPalavra('x'.repeat(100), 3);
    expect(pecas.map((p) => [p.tamanho, p.inicio, p.fim])).toEqual([
      [42, 3, 3.42],
      [42, 3.42, 3.84],
      [16, 3.84, 4],
    ]);
  });

  it('counts code points, not UTF-16 units', () => {
    const pecas = partirPalavra('😀'.repeat(43), 0);
    expect(pecas.map((p) => [p.texto, p.tamanho])).toEqual([
      ['😀'.repeat(42), 42],
      ['😀', 1],
    ]);
  });

  it('gives label pieces no positions', () => {
    expect(partirPalavra('Ana:')).toEqual([{ texto: 'Ana:', tamanho: 4 }]);
  });
});

describe('montarLinhas and agruparTrechos', () => {
  const linhasDe = (palavras: string[]) =>
    montarLinhas(palavras.flatMap((p, m) => partirPalavra(p, m))).map(textoDaLinha);

  it('fills lines up to exactly 42 code points', () => {
    const a = 'a'.repeat(20);
    const b = 'b'.repeat(21);
    expect(linhasDe([a, b, 'c'])).toEqual([`${a} ${b}`, 'c']);
    expect(linhasDe([a, b + 'b', 'c'])).toEqual([a, `${b}b c`]);
  });

  it('gives every full piece of a long word its own line', () => {
    const linhas = linhasDe(['um', 'x'.repeat(100), 'fim']);
    expect(linhas).toEqual(['um', 'x'.repeat(42), 'x'.repeat(42), 'x'.repeat(16) + ' fim']);
    expect(agruparTrechos(linhas.map((l) => [{ texto: l, tamanho: l.length }])).map((t) => t.length)).toEqual([2, 2]);
  });

  it('groups an odd last line alone', () => {
    expect(agruparTrechos([[], [], []]).map((t) => t.length)).toEqual([2, 1]);
  });
});
