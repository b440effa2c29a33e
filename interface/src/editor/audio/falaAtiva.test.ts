// Fala ativa por busca binária: dentro, nos limites, nos vãos e fora.
import { describe, expect, it } from 'vitest';
import { fala } from '../modelo/documentoDeTeste';
import { falaAtivaEm } from './falaAtiva';

const falas = [fala('a', '', { inicio: 0, fim: 2 }), fala('b', '', { inicio: 3, fim: 5 }), fala('c', '', { inicio: 5, fim: 9 })];

describe('falaAtivaEm', () => {
  it.each([
    [0, 0],
    [1.99, 0],
    [2, -1],
    [2.5, -1],
    [3, 1],
    [5, 2],
    [8.9, 2],
    [9, -1],
    [-1, -1],
  ])('posição %s → fala %s', (posicao, indice) => {
    expect(falaAtivaEm(falas, posicao)).toBe(indice);
  });

  it('sem falas não há fala ativa', () => {
    expect(falaAtivaEm([], 1)).toBe(-1);
  });
});
