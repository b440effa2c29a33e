// Formatos de tempo: truncamento do relógio e arredondamento do SRT.
import { describe, expect, it } from 'vitest';
import { tempoRelogio, tempoSrt } from './tempo';

describe('tempoRelogio', () => {
  it.each([
    [0, '00:00:00'],
    [59.999, '00:00:59'],
    [3599.9996, '00:59:59'],
    [3723.9, '01:02:03'],
    [360000, '100:00:00'],
  ])('%s s → %s', (segundos, esperado) => {
    expect(tempoRelogio(segundos)).toBe(esperado);
  });
});

describe('tempoSrt', () => {
  it.each([
    [0, '00:00:00,000'],
    [0.0005, '00:00:00,001'],
    [0.0004, '00:00:00,000'],
    [10.894736842105264, '00:00:10,895'],
    [3599.9996, '01:00:00,000'],
    [3599.9994, '00:59:59,999'],
    [362439.1, '100:40:39,100'],
  ])('%s s → %s', (segundos, esperado) => {
    expect(tempoSrt(segundos)).toBe(esperado);
  });
});
