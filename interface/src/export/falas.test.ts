// Seleção e conferência das falas e o falante de cada uma, comuns a todos os formatos.
import { describe, expect, it } from 'vitest';
import { criarDocumento, fala } from './documentoTeste';
import { falanteDaFala, selecionarFalas } from './falas';

describe('selecionarFalas', () => {
  const falas = [
    fala('s1', 'f1', 0, 1, 'a', { conferido: true }),
    fala('s2', 'f1', 1, 2, 'b'),
    fala('s3', 'f1', 2, 3, 'c', { conferido: true }),
  ];

  it('keeps document order and filters reviewed utterances only when asked', () => {
    const doc = criarDocumento(falas);
    expect(selecionarFalas(doc)).toEqual({ ok: true, valor: falas });
    expect(selecionarFalas(doc, { somenteConferidas: true })).toEqual({ ok: true, valor: [falas[0], falas[2]] });
  });

  it.each([
    ['end before start', 5, 4],
    ['negative start', -0.5, 1],
    ['NaN start', Number.NaN, 1],
    ['infinite end', 0, Number.POSITIVE_INFINITY],
  ])('rejects the first utterance with %s, even with empty text', (_caso, inicio, fim) => {
    const doc = criarDocumento([fala('ok', 'f1', 0, 1, 'a'), fala('ruim', 'f1', inicio, fim, ''), fala('x', 'f1', 9, 1, '')]);
    expect(selecionarFalas(doc)).toEqual({ ok: false, mensagem: 'Intervalo inválido na fala ruim.' });
  });

  it('accepts an utterance of zero length and ignores unselected invalid ones', () => {
    const doc = criarDocumento([fala('s1', 'f1', 2, 2, 'a', { conferido: true }), fala('s2', 'f1', 5, 4, 'b')]);
    expect(selecionarFalas(doc, { somenteConferidas: true }).ok).toBe(true);
  });

  it('treats missing lists as empty', () => {
    expect(selecionarFalas(criarDocumento(undefined, undefined, { segmentos: null }))).toEqual({ ok: true, valor: [] });
  });
});

describe('falanteDaFala', () => {
  it('finds the speaker or stands in with the identifier itself', () => {
    const doc = criarDocumento([], [{ id: 'f1', nome: 'Ana', sigla: 'A' }], {});
    expect(falanteDaFala(doc, fala('s', 'f1', 0, 1, ''))).toEqual({ id: 'f1', nome: 'Ana', sigla: 'A' });
    expect(falanteDaFala(doc, fala('s', 'f9', 0, 1, ''))).toEqual({ id: 'f9', nome: 'f9' });
    expect(falanteDaFala({ ...doc, falantes: null }, fala('s', 'f1', 0, 1, ''))).toEqual({ id: 'f1', nome: 'f1' });
  });
});
