// Alturas das linhas numa árvore de Fenwick: topo, linha num deslocamento e atualização em O(log n).
export const ALTURA_PADRAO = 80;

// Menor bit ligado de k.
function lowbit(k: number): number {
  return k & -k;
}

export class IndiceAlturas {
  private readonly n: number;
  private readonly alturas: Float64Array;
  // Posições 1..n; a posição k soma as alturas das linhas k − lowbit(k) + 1 … k (contadas de 1).
  private readonly arvore: Float64Array;

  constructor(quantidade: number) {
    this.n = Math.max(0, Math.floor(quantidade) || 0);
    this.alturas = new Float64Array(this.n).fill(ALTURA_PADRAO);
    this.arvore = new Float64Array(this.n + 1);
    // Construção linear: cada posição empurra sua soma para a posição-pai.
    for (let k = 1; k <= this.n; k++) {
      this.arvore[k] = (this.arvore[k] ?? 0) + ALTURA_PADRAO;
      const pai = k + lowbit(k);
      if (pai <= this.n) this.arvore[pai] = (this.arvore[pai] ?? 0) + (this.arvore[k] ?? 0);
    }
  }

  tamanho(): number {
    return this.n;
  }

  private somaPrefixo(quantidade: number): number {
    let k = Math.min(Math.max(quantidade, 0), this.n);
    let soma = 0;
    while (k > 0) {
      soma += this.arvore[k] ?? 0;
      k -= lowbit(k);
    }
    return soma;
  }

  // Devolve a variação aplicada; 0 quando nada mudou (fora da lista, altura inválida ou tremor sub-pixel).
  atualizar(linha: number, altura: number): number {
    if (!(linha >= 0 && linha < this.n) || !Number.isFinite(altura) || altura <= 0) return 0;
    const delta = altura - (this.alturas[linha] ?? 0);
    if (Math.abs(delta) < 0.5) return 0;
    this.alturas[linha] = altura;
    for (let k = linha + 1; k <= this.n; k += lowbit(k)) this.arvore[k] = (this.arvore[k] ?? 0) + delta;
    return delta;
  }

  topo(linha: number): number {
    return this.somaPrefixo(linha);
  }

  altura(linha: number): number {
    return linha >= 0 && linha < this.n ? (this.alturas[linha] ?? 0) : 0;
  }

  alturaTotal(): number {
    return this.somaPrefixo(this.n);
  }

  indiceEm(y: number): number {
    if (this.n === 0) return 0;
    const alvo = Math.min(Math.max(y, 0), this.alturaTotal() - Number.EPSILON);
    let pos = 0;
    let acumulado = 0;
    let passo = 2 ** Math.floor(Math.log2(this.n));
    while (passo > 0) {
      const proximo = pos + passo;
      if (proximo <= this.n && acumulado + (this.arvore[proximo] ?? 0) <= alvo) {
        pos = proximo;
        acumulado += this.arvore[proximo] ?? 0;
      }
      passo = Math.floor(passo / 2);
    }
    return Math.min(pos, this.n - 1);
  }
}
