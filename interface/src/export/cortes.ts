// Corte de uma fala em peças, linhas de até 42 caracteres e legendas de até duas linhas.

export const LIMITE_LINHA = 42;

/** Pedaço de uma palavra ou do rótulo; as peças da fala guardam a posição em unidades de palavra. */
export interface Peca {
  texto: string;
  /** Tamanho em pontos de código (não em unidades UTF-16). */
  tamanho: number;
  inicio?: number;
  fim?: number;
}

export type Linha = Peca[];
/** Uma ou duas linhas consecutivas. */
export type Trecho = Linha[];

/** Pontos de código, contando um substituto isolado como um, como Array.from faz. */
function contarPontos(texto: string): number {
  let total = texto.length;
  for (let i = 1; i < texto.length; i++) {
    const c = texto.charCodeAt(i);
    if (c >= 0xdc00 && c <= 0xdfff) {
      const anterior = texto.charCodeAt(i - 1);
      if (anterior >= 0xd800 && anterior <= 0xdbff) {
        total--;
        i++;
      }
    }
  }
  return total;
}

/**
 * Corta uma parte em peças de 42 pontos de código. Com `indice` (número da palavra), a peça dos pontos
 * s a e de uma palavra de L pontos vai da posição indice + s/L a indice + e/L; sem ele, é peça de rótulo.
 */
export function partirPalavra(parte: string, indice?: number): Peca[] {
  const pecas: Peca[] = [];
  acrescentarPecas(pecas, parte, indice);
  return pecas;
}

/** partirPalavra sem lista intermediária: documentos longos têm centenas de milhares de palavras. */
export function acrescentarPecas(destino: Peca[], parte: string, indice?: number): void {
  // Caminho curto para a palavra comum: até 42 unidades UTF-16 cabem numa peça só.
  if (parte.length <= LIMITE_LINHA) {
    const tamanho = contarPontos(parte);
    destino.push(
      indice === undefined ? { texto: parte, tamanho } : { texto: parte, tamanho, inicio: indice, fim: indice + 1 },
    );
    return;
  }
  const pontos = Array.from(parte);
  const total = pontos.length;
  for (let s = 0; s < total; s += LIMITE_LINHA) {
    const e = Math.min(s + LIMITE_LINHA, total);
    const texto = pontos.slice(s, e).join('');
    destino.push(
      indice === undefined
        ? { texto, tamanho: e - s }
        : { texto, tamanho: e - s, inicio: indice + s / total, fim: indice + e / total },
    );
  }
}

/** Enche as linhas na ordem, separando peças por um espaço, sem passar de 42 pontos de código. */
export function montarLinhas(pecas: readonly Peca[]): Linha[] {
  const linhas: Linha[] = [];
  let atual: Linha = [];
  let tamanho = 0;
  for (const peca of pecas) {
    if (atual.length > 0 && tamanho + 1 + peca.tamanho > LIMITE_LINHA) {
      linhas.push(atual);
      atual = [];
      tamanho = 0;
    }
    tamanho += atual.length > 0 ? peca.tamanho + 1 : peca.tamanho;
    atual.push(peca);
  }
  if (atual.length > 0) linhas.push(atual);
  return linhas;
}

/** Agrupa as linhas de duas em duas; uma última linha ímpar forma uma legenda sozinha. */
export function agruparTrechos(linhas: readonly Linha[]): Trecho[] {
  const trechos: Trecho[] = [];
  for (let i = 0; i < linhas.length; i += 2) trechos.push(linhas.slice(i, i + 2));
  return trechos;
}

export function textoDaLinha(linha: Linha): string {
  return linha.map((p) => p.texto).join(' ');
}
