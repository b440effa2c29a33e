// Falas trocadas entre duas versões: a troca registrada e a comparação de referências dão as mesmas posições.
import { describe, expect, it } from 'vitest';
import type { Segmento } from '../../comum/tipos';
import { aplicarAcao } from './aplicarAcao';
import { documento, fala } from './documentoDeTeste';
import { falasMudadas, registrarTroca } from './falasMudadas';

const base = Array.from({ length: 5 }, (_, i) => fala(`s${i}`, `texto ${i}`));
const trocar = (falas: readonly Segmento[], ...posicoes: number[]) =>
  falas.map((f, k) => (posicoes.includes(k) ? { ...f, texto: 'outro' } : f));

describe('falasMudadas', () => {
  it.each<[string, readonly Segmento[], readonly number[] | null]>([
    ['a mesma lista', base, []],
    ['uma fala trocada', trocar(base, 2), [2]],
    ['várias, em ordem', trocar(base, 4, 0), [0, 4]],
    ['outra lista com as mesmas falas', base.slice(), []],
    ['uma fala a mais', [...base, fala('n', 'nova')], null],
    ['uma a menos', base.slice(1), null],
  ])('%s', (_nome, depois, esperado) => {
    expect(falasMudadas(base, depois)).toEqual(esperado);
  });

  it('uma troca registrada responde sem percorrer, e só vale a partir da lista de origem', () => {
    const depois = trocar(base, 3);
    registrarTroca(depois, base, 3, 1);
    expect(falasMudadas(base, depois)).toEqual([3]);
    // De outra origem, a comparação de referências acha as duas diferenças.
    const outra = trocar(base, 1);
    expect(falasMudadas(outra, depois)).toEqual([1, 3]);
  });

  it('uma edição do modelo registra a fala que trocou', () => {
    const doc = documento(base);
    const depois = aplicarAcao(doc, { tipo: 'editarTexto', segmentoId: 's1', texto: 'corrigido' }).segmentos!;
    expect(falasMudadas(base, depois)).toEqual([1]);
    const dividida = aplicarAcao(doc, { tipo: 'dividir', segmentoId: 's1', cursor: 3, novoId: 'n' }).segmentos!;
    expect(falasMudadas(base, dividida)).toBeNull();
  });
});
