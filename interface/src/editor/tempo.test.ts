// Formato de relógio e números com milhares do pt-BR.
import { describe, expect, it } from 'vitest';
import { formatarNumero, formatarTempo } from './tempo';

describe('formatarTempo', () => {
  it.each([
    [Number.NaN, '00:00:00'],
    [Number.POSITIVE_INFINITY, '00:00:00'],
    [-3, '00:00:00'],
    [0.9, '00:00:00'],
    [3600 + 120 + 5.9, '01:02:05'],
    [59.999, '00:00:59'],
    [100 * 3600, '100:00:00'],
  ])('%s s → %s', (segundos, texto) => {
    expect(formatarTempo(segundos)).toBe(texto);
  });
});

describe('formatarNumero', () => {
  it.each([
    [7, '7'],
    [6667, '6.667'],
    [20000, '20.000'],
    [1234567, '1.234.567'],
  ])('%s → %s', (valor, texto) => {
    expect(formatarNumero(valor)).toBe(texto);
  });
});
