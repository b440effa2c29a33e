// Vagas das linhas: quem continua guarda a vaga; na rolagem as que entram reaproveitam as que saíram, num salto não.
import { describe, expect, it } from 'vitest';
import { atribuirVagas, SEM_VAGAS, type Vagas } from './vagasLinhas';

const ids = (de: number, ate: number) => Array.from({ length: ate - de + 1 }, (_, k) => `f${de + k}`);
const vagasDe = (vagas: Vagas, lista: readonly string[]) => lista.map((id) => vagas.porFala.get(id));

describe('atribuirVagas', () => {
  it.each([
    // [nome, desenho seguinte, vagas das falas que entram (ordem da lista)]
    ['rolando três linhas para baixo, as que entram tomam as vagas das que saíram', ids(3, 12), [2, 1, 0]],
    ['rolando para cima, o mesmo', [...ids(-2, -1), ...ids(0, 7)], [9, 8]],
    ['num salto nenhuma vaga é reaproveitada', ids(500, 509), [10, 11, 12, 13, 14, 15, 16, 17, 18, 19]],
    // A fala com foco, longe da vista, continua: entram 8, continuam 2 — menos que as que entram mais uma.
    ['a linha com foco não basta para reaproveitar', ['f0', 'f9', ...ids(100, 107)], [10, 11, 12, 13, 14, 15, 16, 17]],
  ])('%s', (_nome, depois, esperadas) => {
    const antes = atribuirVagas(SEM_VAGAS, ids(0, 9));
    expect(vagasDe(antes, ids(0, 9))).toEqual(ids(0, 9).map((_, k) => k));
    const novas = atribuirVagas(antes, depois);
    const entram = depois.filter((id) => !antes.porFala.has(id));
    expect(vagasDe(novas, entram)).toEqual(esperadas);
    // Quem continua guarda a vaga; nenhuma vaga é de duas falas.
    for (const id of depois) if (antes.porFala.has(id)) expect(novas.porFala.get(id)).toBe(antes.porFala.get(id));
    expect(new Set(novas.porFala.values()).size).toBe(depois.length);
    expect(novas.porFala.size).toBe(depois.length);
  });

  it('o mesmo desenho devolve as mesmas vagas', () => {
    const antes = atribuirVagas(SEM_VAGAS, ids(0, 9));
    expect(atribuirVagas(antes, ids(0, 9))).toBe(antes);
  });
});
