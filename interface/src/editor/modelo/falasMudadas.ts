// Quais falas mudaram entre duas versões da lista: as intactas são os mesmos objetos, então basta comparar referências.
import type { Segmento } from '../../comum/tipos';

type Falas = readonly Segmento[];

// Uma lista nascida de outra pela troca de algumas falas (uma tecla, conferir, trocar o falante) diz quais trocou:
// quem pergunta por essa passagem não percorre as 20.000 falas.
const trocas = new WeakMap<Falas, { de: Falas; inicio: number; quantas: number }>();

/** Registra que `depois` é `antes` (do mesmo tamanho) com as falas de `inicio` a `inicio + quantas` trocadas. */
export function registrarTroca(depois: Falas, antes: Falas, inicio: number, quantas: number): void {
  if (depois.length === antes.length) trocas.set(depois, { de: antes, inicio, quantas });
}

const NENHUMA: readonly number[] = [];

// Vários contadores perguntam pela mesma passagem na mesma pintura: a última resposta fica guardada.
let ultima: { antes: Falas; depois: Falas; mudadas: readonly number[] } | null = null;

/**
 * As posições em que `depois` tem outra fala que `antes`, em ordem; null quando o número de falas mudou (dividir,
 * juntar, outro documento): quem pergunta conta tudo de novo.
 */
export function falasMudadas(antes: Falas, depois: Falas): readonly number[] | null {
  if (antes.length !== depois.length) return null;
  if (antes === depois) return NENHUMA;
  if (ultima && ultima.antes === antes && ultima.depois === depois) return ultima.mudadas;
  const mudadas: number[] = [];
  const troca = trocas.get(depois);
  if (troca && troca.de === antes) {
    for (let i = troca.inicio; i < troca.inicio + troca.quantas; i++) if (antes[i] !== depois[i]) mudadas.push(i);
  } else {
    for (let i = 0; i < depois.length; i++) if (antes[i] !== depois[i]) mudadas.push(i);
  }
  ultima = { antes, depois, mudadas };
  return mudadas;
}
