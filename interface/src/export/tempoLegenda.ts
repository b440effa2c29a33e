// Tempos das legendas de uma fala: pelas palavras alinhadas quando são confiáveis, senão por partes iguais.
import type { Palavra, Segmento } from '../comum/tipos';
import type { Trecho } from './cortes';
import { emMilissegundos } from './tempo';

export interface Intervalo {
  inicio: number;
  fim: number;
}

/**
 * As palavras com tempo só servem se correspondem uma a uma às palavras do texto e andam para a frente
 * dentro da fala; depois de uma edição isso deixa de valer e elas são ignoradas.
 */
export function palavrasAlinhadas(fala: Segmento, palavras: readonly string[]): Palavra[] | undefined {
  const tempos = fala.palavras;
  if (!tempos || tempos.length !== palavras.length) return undefined;
  let limite = fala.inicio;
  for (let i = 0; i < tempos.length; i++) {
    const p = tempos[i]!;
    if (typeof p.t !== 'string' || p.t.trim() !== palavras[i]) return undefined;
    if (!Number.isFinite(p.inicio) || !Number.isFinite(p.fim)) return undefined;
    if (p.inicio < limite || p.fim < p.inicio || p.inicio < fala.inicio || p.fim > fala.fim) return undefined;
    limite = p.fim;
  }
  return tempos;
}

/** Posições (em unidades de palavra) da primeira e da última peça posicionada do trecho. */
function posicoes(trecho: Trecho): { a: number; b: number } | undefined {
  let a: number | undefined;
  let b: number | undefined;
  for (const linha of trecho) {
    for (const peca of linha) {
      if (peca.inicio === undefined || peca.fim === undefined) continue;
      a ??= peca.inicio;
      b = peca.fim;
    }
  }
  return a === undefined || b === undefined ? undefined : { a, b };
}

/**
 * Tempo de um trecho que tem peças posicionadas (undefined se só tem rótulo). Com palavras alinhadas,
 * interpola dentro da palavra; sem elas, cada palavra recebe a mesma parte da fala.
 */
export function tempoDoTrecho(
  trecho: Trecho,
  fala: Segmento,
  totalPalavras: number,
  alinhadas?: readonly Palavra[],
): Intervalo | undefined {
  const pos = posicoes(trecho);
  if (!pos) return undefined;
  const { a, b } = pos;
  if (alinhadas) {
    const primeira = alinhadas[Math.floor(a)]!;
    const ultimaIndice = Math.ceil(b) - 1;
    const ultima = alinhadas[ultimaIndice]!;
    return {
      inicio: primeira.inicio + (primeira.fim - primeira.inicio) * (a - Math.floor(a)),
      fim: ultima.inicio + (ultima.fim - ultima.inicio) * (b - ultimaIndice),
    };
  }
  const duracao = fala.fim - fala.inicio;
  return {
    inicio: fala.inicio + (duracao * a) / totalPalavras,
    fim: fala.inicio + (duracao * b) / totalPalavras,
  };
}

export function temVazio(intervalos: readonly Intervalo[]): boolean {
  return intervalos.some((t) => emMilissegundos(t.fim) <= emMilissegundos(t.inicio));
}

function partesIguais(fala: Segmento, quantos: number): Intervalo[] {
  const duracao = fala.fim - fala.inicio;
  return Array.from({ length: quantos }, (_, k) => ({
    inicio: fala.inicio + (duracao * k) / quantos,
    fim: fala.inicio + (duracao * (k + 1)) / quantos,
  }));
}

function porPosicao(
  trechos: readonly Trecho[],
  fala: Segmento,
  totalPalavras: number,
  alinhadas?: readonly Palavra[],
): Intervalo[] | undefined {
  const intervalos: Intervalo[] = [];
  for (const trecho of trechos) {
    const t = tempoDoTrecho(trecho, fala, totalPalavras, alinhadas);
    if (!t) return undefined;
    intervalos.push(t);
  }
  return intervalos;
}

/**
 * Tempos de todos os trechos da fala. Um trecho só de rótulo não tem posição: a fala inteira passa a
 * partes iguais por trecho. Palavras alinhadas que dariam um trecho de duração nula são abandonadas.
 */
export function temposDosTrechos(
  trechos: readonly Trecho[],
  fala: Segmento,
  totalPalavras: number,
  alinhadas?: readonly Palavra[],
): Intervalo[] {
  const comPalavras = porPosicao(trechos, fala, totalPalavras, alinhadas);
  if (!comPalavras) return partesIguais(fala, trechos.length);
  if (alinhadas && temVazio(comPalavras)) return porPosicao(trechos, fala, totalPalavras)!;
  return comPalavras;
}
