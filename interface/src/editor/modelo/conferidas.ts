// Quantas falas estão conferidas. Entre duas versões do documento as falas intactas são os mesmos
// objetos: com o mesmo número de falas, só as trocadas são olhadas.
import type { Segmento } from '../../comum/tipos';
import { somaPorFala } from './falasMudadas';

const somaConferidas = somaPorFala((fala: Segmento) => (fala.conferido === true ? 1 : 0));

export function contarConferidas(falas: readonly Segmento[]): number {
  return somaConferidas(falas, undefined);
}
