// Legendas SRT: o exemplo de referência byte a byte, rótulos, tempos por palavra e seus recursos.
import { describe, expect, it } from 'vitest';
import type { Palavra } from '../comum/tipos';
import { criarDocumento, fala } from './documentoTeste';
import { gerarSrt } from './srt';
import { palavrasAlinhadas } from './tempoLegenda';

const ANA = { id: 'ana', nome: 'Ana' };
const BRUNO = { id: 'bruno', nome: 'Bruno' };

function srt(...args: Parameters<typeof gerarSrt>): string {
  const r = gerarSrt(...args);
  if (!r.ok) throw new Error(r.mensagem);
  return r.valor;
}

/** Pares [tempos, linhas] de cada legenda, para comparar sem repetir os CR LF. */
function legendas(arquivo: string): [string, string[]][] {
  return arquivo
    .split('\r\n\r\n')
    .filter((b) => b !== '')
    .map((bloco) => {
      const [, tempos, ...linhas] = bloco.split('\r\n');
      return [tempos!, linhas];
    });
}

function palavras(...lista: [string, number, number][]): Palavra[] {
  return lista.map(([t, inicio, fim]) => ({ t, inicio, fim }));
}

describe('gerarSrt', () => {
  it('reproduces the worked example byte for byte', () => {
    const doc = criarDocumento(
      [
        fala('s1', 'ana', 1, 3, 'Bom dia a todos'),
        fala(
          's2',
          'ana',
          3,
          13,
          'Vamos começar a audiência de hoje com a leitura do termo e depois ouviremos as testemunhas arroladas pelas partes',
        ),
        fala('s3', 'bruno', 13.5, 15, 'Pois não'),
      ],
      [ANA, BRUNO],
    );
    expect(srt(doc)).toBe(
      '1\r\n00:00:01,000 --> 00:00:03,000\r\nAna: Bom dia a todos\r\n\r\n' +
        '2\r\n00:00:03,000 --> 00:00:10,895\r\nVamos começar a audiência de hoje com a\r\nleitura do termo e depois ouviremos as\r\n\r\n' +
        '3\r\n00:00:10,895 --> 00:00:13,000\r\ntestemunhas arroladas pelas partes\r\n\r\n' +
        '4\r\n00:00:13,500 --> 00:00:15,000\r\nBruno: Pois não\r\n\r\n',
    );
  });

  it('skips blank utterances without changing the previous speaker', () => {
    const doc = criarDocumento(
      [fala('s1', 'ana', 0, 1, ' Olá '), fala('s2', 'bruno', 1, 2, ' \n\t '), fala('s3', 'ana', 2, 3, 'tudo  bem')],
      [ANA, BRUNO],
    );
    expect(legendas(srt(doc))).toEqual([
      ['00:00:00,000 --> 00:00:01,000', ['Ana: Olá']],
      ['00:00:02,000 --> 00:00:03,000', ['tudo bem']],
    ]);
  });

  it('times the pieces of a long word by position', () => {
    const doc = criarDocumento([fala('s0', 'ana', 0, 1, 'antes'), fala('s1', 'ana', 0, 20, `${'x'.repeat(100)} fim`)], [ANA]);
    expect(legendas(srt(doc)).slice(1)).toEqual([
      ['00:00:00,000 --> 00:00:08,400', ['x'.repeat(42), 'x'.repeat(42)]],
      ['00:00:08,400 --> 00:00:20,000', [`${'x'.repeat(16)} fim`]],
    ]);
  });

  it('splits the utterance in equal shares when a cue holds only the label', () => {
    const nome = ['a', 'b', 'c'].map((l) => l.repeat(42)).join(' ');
    const doc = criarDocumento([fala('s1', 'f', 0, 10, 'um dois')], [{ id: 'f', nome }]);
    expect(legendas(srt(doc))).toEqual([
      ['00:00:00,000 --> 00:00:05,000', ['a'.repeat(42), 'b'.repeat(42)]],
      ['00:00:05,000 --> 00:00:10,000', ['c'.repeat(42), ': um dois']],
    ]);
  });

  it('labels an unknown speaker with its identifier', () => {
    expect(legendas(srt(criarDocumento([fala('s1', 'f9', 0, 1, 'oi')])))[0]![1]).toEqual(['f9: oi']);
  });

  it('uses aligned word timings, interpolating inside a word', () => {
    const doc = criarDocumento(
      [
        fala('s1', 'ana', 1, 3, 'Bom dia a todos', {
          palavras: palavras([' Bom ', 1, 1.2], ['dia', 1.3, 1.5], ['a', 1.6, 1.7], ['todos', 1.8, 2.4]),
        }),
        fala('s2', 'ana', 0, 10, `${'x'.repeat(100)} fim`, { palavras: palavras(['x'.repeat(100), 2, 7], ['fim', 7, 8]) }),
      ],
      [ANA],
    );
    expect(legendas(srt(doc)).map(([t]) => t)).toEqual([
      '00:00:01,000 --> 00:00:02,400',
      '00:00:02,000 --> 00:00:06,200',
      '00:00:06,200 --> 00:00:08,000',
    ]);
  });

  it('falls back to equal shares per word when timings give a cue of zero length', () => {
    const texto = `${'a'.repeat(42)} ${'b'.repeat(42)} c`;
    const tempos = palavras(['a'.repeat(42), 1, 1], ['b'.repeat(42), 1, 1], ['c', 1, 9]);
    const doc = criarDocumento([fala('s0', 'ana', 0, 0.5, 'x'), fala('s1', 'ana', 0, 10, texto, { palavras: tempos })], [ANA]);
    expect(legendas(srt(doc)).slice(1).map(([t]) => t)).toEqual([
      '00:00:00,000 --> 00:00:06,667',
      '00:00:06,667 --> 00:00:10,000',
    ]);
  });

  it('fails when a cue would last less than a millisecond', () => {
    const texto = `${'a'.repeat(42)} ${'b'.repeat(42)} c`;
    const doc = criarDocumento([fala('ok', 'ana', 0, 1, 'x'), fala('curta', 'ana', 5, 5.001, texto)], [ANA]);
    expect(gerarSrt(doc)).toEqual({ ok: false, mensagem: 'Duração insuficiente para a legenda na fala curta.' });
  });

  it('gives an empty file without exportable text and fails on an invalid interval', () => {
    expect(gerarSrt(criarDocumento())).toEqual({ ok: true, valor: '' });
    expect(gerarSrt(criarDocumento([fala('s1', 'ana', 0, 1, '  ')]))).toEqual({ ok: true, valor: '' });
    expect(gerarSrt(criarDocumento([fala('s1', 'ana', -1, 1, 'a')]))).toEqual({
      ok: false,
      mensagem: 'Intervalo inválido na fala s1.',
    });
  });
});

describe('palavrasAlinhadas', () => {
  const base = palavras(['Bom', 1, 1.5], ['dia', 1.5, 2]);
  const comPalavras = (lista: Palavra[]) => fala('s', 'ana', 1, 2, 'Bom dia', { palavras: lista });

  it('accepts timings that match the words and move forward inside the utterance', () => {
    expect(palavrasAlinhadas(comPalavras(base), ['Bom', 'dia'])).toBe(base);
  });

  it.each([
    ['no timings', undefined],
    ['a different count', base.slice(0, 1)],
    ['a different word', palavras(['Bom', 1, 1.5], ['Dia', 1.5, 2])],
    ['a word starting before the previous end', palavras(['Bom', 1, 1.6], ['dia', 1.5, 2])],
    ['a word ending before its start', palavras(['Bom', 1, 1.5], ['dia', 1.8, 1.7])],
    ['a word before the utterance', palavras(['Bom', 0.9, 1.5], ['dia', 1.5, 2])],
    ['a word after the utterance', palavras(['Bom', 1, 1.5], ['dia', 1.5, 2.1])],
    ['a time that is not a number', palavras(['Bom', 1, Number.NaN], ['dia', 1.5, 2])],
  ])('rejects %s', (_caso, lista) => {
    const seg = lista === undefined ? fala('s', 'ana', 1, 2, 'Bom dia') : comPalavras(lista);
    expect(palavrasAlinhadas(seg, ['Bom', 'dia'])).toBeUndefined();
  });

  it('ignores mismatching timings in the export and shares time per word', () => {
    const doc = criarDocumento([fala('s1', 'ana', 0, 4, `${'a'.repeat(40)} b c d`, { palavras: base })], [ANA]);
    expect(legendas(srt(doc)).map(([t]) => t)).toEqual(['00:00:00,000 --> 00:00:02,000', '00:00:02,000 --> 00:00:04,000']);
  });
});
