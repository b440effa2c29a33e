// Uma fala com o texto corrigido: deixa de estar conferida e perde os tempos de palavra que não batem mais.
import type { Segmento } from '../../comum/tipos';

export function semPalavras(fala: Segmento): Omit<Segmento, 'palavras'> {
  const { palavras: _descartadas, ...resto } = fala;
  return resto;
}

export function comTextoCorrigido(fala: Segmento, texto: string): Segmento {
  return { ...semPalavras(fala), texto, conferido: false };
}
