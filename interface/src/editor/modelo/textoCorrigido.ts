// Uma fala com o texto corrigido: deixa de estar conferida e os tempos de palavra são realinhados ao texto novo.
import type { Segmento } from '../../comum/tipos';
import { realinharPalavras } from './realinharPalavras';

export function semPalavras(fala: Segmento): Omit<Segmento, 'palavras'> {
  const { palavras: _descartadas, ...resto } = fala;
  return resto;
}

// Palavras que não batem com o texto antigo não dão para realinhar: saem, como antes.
export function comTextoCorrigido(fala: Segmento, texto: string): Segmento {
  const corrigida: Segmento = { ...semPalavras(fala), texto, conferido: false };
  const palavras = fala.palavras ? realinharPalavras(fala.texto, fala.palavras, texto, fala.inicio, fala.fim) : undefined;
  if (palavras !== undefined) corrigida.palavras = palavras;
  return corrigida;
}
