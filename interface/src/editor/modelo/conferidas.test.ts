// Contagem das falas conferidas: a mesma de uma contagem nova depois de cada mudança.
import { describe, expect, it } from 'vitest';
import type { Segmento } from '../../comum/tipos';
import { contarConferidas } from './conferidas';
import { fala } from './documentoDeTeste';

const nova = (falas: readonly Segmento[]) => falas.filter((f) => f.conferido === true).length;

describe('contarConferidas', () => {
  it('acompanha conferir, desmarcar, editar, dividir, juntar e trocar de documento', () => {
    const base = Array.from({ length: 6 }, (_, i) => fala(`s${i}`, `t${i}`, { conferido: i % 2 === 0 }));
    const trocar = (falas: readonly Segmento[], i: number, extra: Partial<Segmento>) =>
      falas.map((f, k) => (k === i ? { ...f, ...extra } : f));
    const versoes: Segmento[][] = [base];
    const ultima = () => versoes.at(-1)!;
    versoes.push(trocar(ultima(), 1, { conferido: true }));
    versoes.push(trocar(ultima(), 0, { conferido: false }));
    versoes.push(trocar(ultima(), 2, { texto: 'editado' }));
    versoes.push([...ultima().slice(0, 3), fala('n', 'nova', { conferido: true }), ...ultima().slice(3)]);
    versoes.push(ultima().filter((f) => f.id !== 's4'));
    versoes.push(Array.from({ length: 5 }, (_, i) => fala(`outro${i}`, 'x', { conferido: i < 4 })));
    versoes.push(base);
    for (const [i, falas] of versoes.entries()) expect(contarConferidas(falas), `versão ${i}`).toBe(nova(falas));
    expect(contarConferidas(base)).toBe(3);
  });
});
