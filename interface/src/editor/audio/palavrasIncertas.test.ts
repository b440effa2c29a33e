// Palavras incertas: posição no texto, contagem pelo limite, F8/Shift+F8 em ordem com a volta, e a palavra sob o tempo.
import { describe, expect, it } from 'vitest';
import { fala } from '../modelo/documentoDeTeste';
import { contarIncertas, palavraEm, palavrasNoTexto, proximaIncerta } from './palavrasIncertas';

const p = (t: string, inicio: number, confianca?: number) => ({ t, inicio, fim: inicio + 0.5, ...(confianca === undefined ? {} : { confianca }) });
const falas = [
  fala('a', 'um  dois três', { palavras: [p('um', 0, 0.9), p('dois', 1, 0.2), p('três', 2, 0.4)] }),
  fala('b', 'sem palavras'),
  fala('c', 'quatro cinco', { palavras: [p('quatro', 4, 0.1), p('cinco', 5)] }),
];

describe('palavras incertas', () => {
  it('acha a posição de cada palavra no texto, e nenhuma quando as palavras não batem', () => {
    expect(palavrasNoTexto(falas[0]!).map((w) => [w.inicio, w.fim])).toEqual([
      [0, 2],
      [4, 8],
      [9, 13],
    ]);
    expect(palavrasNoTexto(fala('x', 'outro texto', { palavras: [p('outro', 0)] }))).toEqual([]);
  });

  it.each([
    [0.5, 3],
    [0.3, 2],
    [0, 0],
  ])('limite %s conta %i (palavra sem confiança não conta)', (limiar, n) => {
    expect(contarIncertas(falas, limiar)).toBe(n);
  });

  it('a contagem guardada acompanha edições, outro limite e outra lista', () => {
    const nova = (lista: typeof falas, limiar: number) =>
      lista.flatMap((f) => f.palavras ?? []).filter((w) => typeof w.confianca === 'number' && w.confianca < limiar).length;
    const corrigida = falas.map((f, k) => (k === 0 ? { ...f, texto: 'um dez três', palavras: [p('um', 0, 0.9), p('dez', 1), p('três', 2, 0.4)] } : f));
    const versoes: [typeof falas, number][] = [
      [falas, 0.5],
      [corrigida, 0.5],
      [corrigida, 0.95],
      [falas, 0.95],
      [falas.slice(0, 2), 0.95],
    ];
    for (const [i, [lista, limiar]] of versoes.entries()) expect(contarIncertas(lista, limiar), `versão ${i}`).toBe(nova(lista, limiar));
  });

  it.each<[string, number, number, 1 | -1, [number, number] | null]>([
    ['a próxima na mesma fala', 0, 0, 1, [0, 4]],
    ['a palavra no cursor conta como atual', 0, 4, 1, [0, 9]],
    ['pula falas sem incertas', 0, 9, 1, [2, 0]],
    ['dá a volta no fim', 2, 0, 1, [0, 4]],
    ['anterior na mesma fala', 0, 9, -1, [0, 4]],
    ['anterior dá a volta no começo', 0, 4, -1, [2, 0]],
  ])('%s', (_nome, falaIndice, cursor, passo, esperado) => {
    const alvo = proximaIncerta(falas, falaIndice, cursor, passo, 0.5);
    expect(alvo && [alvo.falaIndice, alvo.palavra.inicio]).toEqual(esperado);
  });

  it('sem palavras incertas não há próxima', () => {
    expect(proximaIncerta(falas, 0, 0, 1, 0.05)).toBeNull();
  });

  it.each([
    [0.2, 0],
    [1.2, 1],
    [1.7, -1],
    [-1, -1],
  ])('palavra sob %s s: %i', (segundos, indice) => {
    expect(palavraEm(falas[0]!.palavras!, segundos)).toBe(indice);
  });
});
