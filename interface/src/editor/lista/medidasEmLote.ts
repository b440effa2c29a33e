// Altura das caixas de texto e medida das linhas em lote, uma vez por desenho da lista: cada linha
// que monta ou muda só se inscreve, e a lista faz todas as escritas e leituras de layout juntas —
// duas leituras por desenho, e não duas por linha (saltar a busca para longe monta dezenas de linhas).
export class MedidasEmLote {
  private readonly caixas = new Set<HTMLTextAreaElement>();
  private readonly linhas = new Map<HTMLElement, number>();

  /** A caixa cresce com o conteúdo; o mínimo e o teto de 10 linhas ficam no CSS. */
  ajustar(caixa: HTMLTextAreaElement): void {
    this.caixas.add(caixa);
  }

  /** A altura da linha vai para o índice de alturas no próximo `aplicar`. */
  medir(linha: HTMLElement, indice: number): void {
    this.linhas.set(linha, indice);
  }

  aplicar(informar: (indice: number, altura: number) => void): void {
    if (this.caixas.size > 0) {
      const caixas = [...this.caixas].filter((c) => c.isConnected);
      this.caixas.clear();
      for (const caixa of caixas) caixa.style.height = 'auto';
      const alturas = caixas.map((caixa) => caixa.scrollHeight + caixa.offsetHeight - caixa.clientHeight);
      caixas.forEach((caixa, k) => (caixa.style.height = `${alturas[k]}px`));
    }
    if (this.linhas.size > 0) {
      const linhas = [...this.linhas].filter(([linha]) => linha.isConnected);
      this.linhas.clear();
      const alturas = linhas.map(([linha]) => linha.getBoundingClientRect().height);
      linhas.forEach(([, indice], k) => informar(indice, alturas[k]!));
    }
  }
}
