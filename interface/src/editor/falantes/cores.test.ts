// Cor por posição na lista: as dez primeiras são distintas, depois o ciclo recomeça.
import { describe, expect, it } from 'vitest';
import { corFalante, QUANTIDADE_VOZES } from './cores';

describe('corFalante', () => {
  it('os primeiros falantes têm cores distintas, e o ciclo recomeça depois deles', () => {
    const cores = Array.from({ length: QUANTIDADE_VOZES }, (_, i) => corFalante(i));
    expect(new Set(cores).size).toBe(QUANTIDADE_VOZES);
    expect(cores[0]).toBe('var(--vbt-voz-0)');
    expect(corFalante(QUANTIDADE_VOZES)).toBe(cores[0]);
  });

  it('falante fora da lista fica com a cor secundária', () => {
    expect(corFalante(-1)).toBe('var(--vbt-secundario)');
  });
});
