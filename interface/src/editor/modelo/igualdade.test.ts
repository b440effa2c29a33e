// Igualdade estrutural usada para reconhecer o eco do documento emitido pelo próprio editor.
import { describe, expect, it } from 'vitest';
import { documento, fala } from './documentoDeTeste';
import { igualEstrutural } from './igualdade';

describe('igualEstrutural', () => {
  const base = documento([fala('s1', 'abc', { palavras: [{ t: 'abc', inicio: 0, fim: 1 }] })]);
  const copia = JSON.parse(JSON.stringify(base));
  it.each<[string, unknown, unknown, boolean]>([
    ['cópia profunda', base, copia, true],
    ['texto diferente', base, { ...copia, segmentos: [{ ...copia.segmentos[0], texto: 'abd' }] }, false],
    ['campo a mais', base, { ...copia, extra: 1 }, false],
    ['campo ausente × indefinido', { a: 1 }, { a: 1, b: undefined }, false],
    ['lista × objeto', [], {}, false],
    ['nulo', base, null, false],
    ['NaN', Number.NaN, Number.NaN, true],
  ])('%s', (_nome, a, b, igual) => {
    expect(igualEstrutural(a, b)).toBe(igual);
  });
});
