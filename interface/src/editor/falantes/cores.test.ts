// Cor estável por falante.
import { describe, expect, it } from 'vitest';
import { corFalante, indiceVoz } from './cores';

describe('corFalante', () => {
  it.each([
    ['abc', 0],
    ['A', 5],
    ['', 0],
    // Fora do BMP conta só o surrogate alto: 0xD83D % 6 = 5.
    ['😀', 0xd83d % 6],
    // Passa de 2^32 e exige o módulo a cada passo.
    ['identificador-comprido-0123456789', 5],
    ['Ação', 4],
  ])('%s → voz %i', (id, voz) => {
    expect(indiceVoz(id)).toBe(voz);
    expect(corFalante(id)).toBe(`var(--vbt-voz-${voz})`);
  });
});
