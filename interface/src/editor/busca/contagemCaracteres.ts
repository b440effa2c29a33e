// Quantas vezes cada caractere comum aparece em cada fala (caixa-baixa): a primeira tecla de uma busca, um caractere só,
// lê uma coluna desta tabela em vez de percorrer o texto das 20.000 falas.
const ALFABETO = 'abcdefghijklmnopqrstuvwxyzáàâãéêíóôõúüç0123456789 .,;:?!-"\'()[]';
const LARGURA = ALFABETO.length;
// Uma contagem guardada em um byte; a fala que chega ao teto é contada de novo pelo texto.
export const TETO = 255;

const COLUNA = new Int16Array(65536).fill(-1);
for (let i = 0; i < LARGURA; i++) COLUNA[ALFABETO.charCodeAt(i)] = i;

/** A coluna do caractere na tabela, ou -1 se ele não tem coluna (a busca conta pelo texto). */
export function colunaDe(caractere: string): number {
  return caractere.length === 1 ? COLUNA[caractere.charCodeAt(0)]! : -1;
}

export class ContagemCaracteres {
  private constructor(private contagens: Uint8Array) {}

  static de(textos: readonly string[]): ContagemCaracteres {
    const tabela = new ContagemCaracteres(new Uint8Array(textos.length * LARGURA));
    for (let i = 0; i < textos.length; i++) tabela.contarFala(i, textos[i]!);
    return tabela;
  }

  /** Refaz a linha da fala `indice` com o texto novo dela. */
  contarFala(indice: number, texto: string): void {
    const c = this.contagens;
    const base = indice * LARGURA;
    c.fill(0, base, base + LARGURA);
    for (let k = 0; k < texto.length; k++) {
      const coluna = COLUNA[texto.charCodeAt(k)]!;
      if (coluna >= 0 && c[base + coluna]! < TETO) c[base + coluna]!++;
    }
  }

  /** Quantas vezes o caractere da `coluna` aparece na fala `indice` (TETO: talvez mais). */
  ler(indice: number, coluna: number): number {
    return this.contagens[indice * LARGURA + coluna]!;
  }
}
