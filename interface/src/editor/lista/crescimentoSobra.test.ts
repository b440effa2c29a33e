// Crescimento da sobra: a vista sempre inteira; das linhas novas fora dela, só as mais perto, sem buracos.
import { describe, expect, it } from 'vitest';
import { limitarNovasNaSobra } from './crescimentoSobra';

const intervalo = (de: number, ate: number) => Array.from({ length: ate - de }, (_, k) => de + k);

describe('limitarNovasNaSobra', () => {
  it.each([
    // [nome, pedidas, vista [de, ate), desenhadas antes, resultado, completa]
    ['rolando no passo, tudo cabe', intervalo(3, 33), [13, 21], intervalo(0, 30), intervalo(3, 33), true],
    ['a sobra à frente que dobra vem pelas mais perto da vista', intervalo(0, 30), [10, 18], intervalo(0, 20), intervalo(0, 24), false],
    ['subindo, o mesmo acima', intervalo(20, 50), [32, 40], intervalo(30, 50), intervalo(26, 50), false],
    ['novas dos dois lados, alternando pela distância', intervalo(42, 66), [50, 58], intervalo(50, 58), intervalo(48, 60), false],
    ['a vista entra inteira mesmo nova', intervalo(100, 130), [110, 118], [], intervalo(108, 120), false],
    ['a linha com foco fica, longe da vista', [3, ...intervalo(100, 130)], [110, 118], [], [3, ...intervalo(108, 120)], false],
  ])('%s', (_nome, pedidas, [de, ate], antes, esperadas, completa) => {
    const r = limitarNovasNaSobra(pedidas, de!, ate!, new Set(antes), [3]);
    expect(r.linhas).toEqual(esperadas);
    expect(r.completa).toBe(completa);
  });
});
