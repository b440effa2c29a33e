// Quantas falas estão conferidas. Entre duas versões do documento as falas intactas são os mesmos
// objetos: com o mesmo número de falas, só as trocadas são olhadas.
import type { Segmento } from '../../comum/tipos';

let ultima: { falas: readonly Segmento[]; total: number } | null = null;

const valor = (fala: Segmento) => (fala.conferido === true ? 1 : 0);

export function contarConferidas(falas: readonly Segmento[]): number {
  const antes = ultima;
  let total = 0;
  if (antes && antes.falas === falas) return antes.total;
  if (antes && antes.falas.length === falas.length) {
    total = antes.total;
    for (let i = 0; i < falas.length; i++) {
      const anterior = antes.falas[i]!;
      const atual = falas[i]!;
      if (anterior !== atual) total += valor(atual) - valor(anterior);
    }
  } else {
    for (const fala of falas) total += valor(fala);
  }
  ultima = { falas, total };
  return total;
}
