// Quantas falas estão conferidas. Entre duas versões do documento as falas intactas são os mesmos
// objetos: com o mesmo número de falas, só as trocadas são olhadas.
import type { Segmento } from '../../comum/tipos';
import { falasMudadas } from './falasMudadas';

let ultima: { falas: readonly Segmento[]; total: number } | null = null;

const valor = (fala: Segmento) => (fala.conferido === true ? 1 : 0);

export function contarConferidas(falas: readonly Segmento[]): number {
  const antes = ultima;
  let total = 0;
  if (antes && antes.falas === falas) return antes.total;
  const mudadas = antes ? falasMudadas(antes.falas, falas) : null;
  if (antes && mudadas) {
    total = antes.total;
    for (const i of mudadas) total += valor(falas[i]!) - valor(antes.falas[i]!);
  } else {
    for (const fala of falas) total += valor(fala);
  }
  ultima = { falas, total };
  return total;
}
