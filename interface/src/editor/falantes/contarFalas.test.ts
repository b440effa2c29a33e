// Contagem por falante e a próxima fala dele, dando a volta no fim da lista.
import { describe, expect, it } from 'vitest';
import { fala } from '../modelo/documentoDeTeste';
import { contarFalas, contarFalasDesde, proximaFalaDe } from './contarFalas';

const falas = [fala('a', 'x'), fala('b', 'y', { falanteId: 'f2' }), fala('c', 'z'), fala('d', 'w', { falanteId: 'f2' })];

describe('falas por falante', () => {
  it('conta as falas de cada falante', () => {
    expect([...contarFalas(falas)]).toEqual([
      ['f1', 2],
      ['f2', 2],
    ]);
  });

  it('reaproveita a contagem quando só textos mudaram, e conta de novo quando um falante mudou', () => {
    const anterior = { falas, contagem: contarFalas(falas) };
    const editada = falas.map((f, k) => (k === 2 ? { ...f, texto: 'outro' } : f));
    expect(contarFalasDesde(editada, anterior)).toBe(anterior.contagem);
    const trocada = falas.map((f, k) => (k === 2 ? { ...f, falanteId: 'f2' } : f));
    expect([...contarFalasDesde(trocada, anterior)]).toEqual([
      ['f1', 1],
      ['f2', 3],
    ]);
    expect([...contarFalasDesde(falas.slice(1), anterior)]).toEqual([...contarFalas(falas.slice(1))]);
  });

  it.each([
    ['a seguinte', 'f2', 0, 1],
    ['pula a própria posição', 'f2', 1, 3],
    ['volta ao começo', 'f1', 2, 0],
    ['sem seleção começa do início', 'f1', -1, 0],
    ['falante sem falas', 'f9', 0, -1],
  ])('%s', (_nome, falanteId, depoisDe, esperado) => {
    expect(proximaFalaDe(falas, falanteId, depoisDe)).toBe(esperado);
  });
});
