// Preferências: ida e volta, valores estragados voltando ao padrão e a escala de velocidades.
import { describe, expect, it } from 'vitest';
import { gravarPreferencias, lerPreferencias, outraVelocidade, PADRAO } from './preferenciasAudicao';

function armazenamento(inicial: string | null = null) {
  let valor = inicial;
  return { getItem: () => valor, setItem: (_c: string, v: string) => void (valor = v) };
}

describe('preferências de audição', () => {
  it('guarda e lê de volta', () => {
    const a = armazenamento();
    const p = { velocidade: 1.25, voltarAoRetomarS: 4, marcarIncertas: false, limiarIncerteza: 0.7 };
    gravarPreferencias(p, a);
    expect(lerPreferencias(a)).toEqual(p);
  });

  it.each([
    ['nada guardado', null],
    ['JSON quebrado', '{'],
    ['valores fora da faixa', '{"velocidade":3,"voltarAoRetomarS":9,"marcarIncertas":"sim","limiarIncerteza":-1}'],
  ])('%s volta ao padrão', (_nome, bruto) => {
    expect(lerPreferencias(armazenamento(bruto))).toEqual(PADRAO);
  });

  it.each([
    [1, 1, 1.25],
    [2, 1, 2],
    [0.5, -1, 0.5],
    [1, -1, 0.75],
  ])('de %s com passo %i vai a %s', (atual, passo, esperada) => {
    expect(outraVelocidade(atual, passo as 1 | -1)).toBe(esperada);
  });
});
