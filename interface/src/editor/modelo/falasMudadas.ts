// Quais falas mudaram entre duas versões da lista: as intactas são os mesmos objetos, então basta comparar referências.
import type { Segmento } from '../../comum/tipos';

type Falas = readonly Segmento[];

// A última lista nascida de outra pela troca de algumas falas (uma tecla, conferir, trocar o falante) diz quais
// trocou: quem pergunta por essa passagem não percorre as 20.000 falas. Só a última fica guardada: guardar cada
// passagem prenderia na memória todas as versões da lista, uma por tecla.
let troca: { de: Falas; para: Falas; inicio: number; quantas: number } | null = null;

/** Registra que `depois` é `antes` (do mesmo tamanho) com as falas de `inicio` a `inicio + quantas` trocadas. */
export function registrarTroca(depois: Falas, antes: Falas, inicio: number, quantas: number): void {
  troca = depois.length === antes.length ? { de: antes, para: depois, inicio, quantas } : null;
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
  if (troca && troca.de === antes && troca.para === depois) {
    for (let i = troca.inicio; i < troca.inicio + troca.quantas; i++) if (antes[i] !== depois[i]) mudadas.push(i);
  } else {
    for (let i = 0; i < depois.length; i++) if (antes[i] !== depois[i]) mudadas.push(i);
  }
  ultima = { antes, depois, mudadas };
  return mudadas;
}

/** Se cada fala trocada de `antes` para `depois` é `igual` à anterior no que importa a quem pergunta (o número de falas também). */
export function trocasPreservam(antes: Falas, depois: Falas, igual: (anterior: Segmento, atual: Segmento) => boolean): boolean {
  const mudadas = falasMudadas(antes, depois);
  return mudadas !== null && mudadas.every((i) => igual(antes[i]!, depois[i]!));
}

/**
 * Uma soma de um valor por fala que acompanha as versões da lista: guarda a última, e da seguinte só olha as falas
 * trocadas. Um `parametro` diferente (o limite de incerteza, por exemplo) soma tudo de novo.
 */
export function somaPorFala<P>(valor: (fala: Segmento, parametro: P) => number): (falas: Falas, parametro: P) => number {
  let ultimaSoma: { falas: Falas; parametro: P; total: number } | null = null;
  return (falas, parametro) => {
    const antes = ultimaSoma?.parametro === parametro ? ultimaSoma : null;
    if (antes?.falas === falas) return antes.total;
    const trocadas = antes ? falasMudadas(antes.falas, falas) : null;
    let total = 0;
    if (antes && trocadas) {
      total = antes.total;
      for (const i of trocadas) total += valor(falas[i]!, parametro) - valor(antes.falas[i]!, parametro);
    } else {
      for (const fala of falas) total += valor(fala, parametro);
    }
    ultimaSoma = { falas, parametro, total };
    return total;
  };
}
