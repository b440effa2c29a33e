// Altura das caixas de texto e medida das linhas em lote, uma vez por desenho da lista: cada linha
// que monta ou muda só se inscreve, e a lista faz todas as leituras de layout juntas, antes de escrever —
// um cálculo de layout por desenho, e não dois por linha (saltar a busca para longe monta dezenas de linhas).
// Um observador de tamanho só, para todas as linhas montadas, acompanha as alturas delas depois da primeira medida.
export class MedidasEmLote {
  private readonly caixas = new Set<HTMLTextAreaElement>();
  private readonly linhas = new Map<HTMLElement, number>();
  private readonly observadas = new Map<Element, { indice: number; altura: number }>();
  private observador: ResizeObserver | null = null;
  private informar: ((indice: number, altura: number) => void) | null = null;

  /** A caixa cresce com o conteúdo; o mínimo e o teto de 10 linhas ficam no CSS. */
  ajustar(caixa: HTMLTextAreaElement): void {
    this.caixas.add(caixa);
  }

  /** A altura da linha vai para o índice de alturas no próximo `aplicar`. */
  medir(linha: HTMLElement, indice: number): void {
    this.linhas.set(linha, indice);
  }

  /**
   * Acompanha a altura da linha enquanto ela estiver montada: cada mudança vai a quem `aplicar` recebeu. A primeira
   * observação repete a medida (na montagem da lista, o elemento dela ainda não existia). Devolve quem desliga.
   */
  observar(linha: HTMLElement, indice: number): () => void {
    if (typeof ResizeObserver === 'undefined') return () => {};
    this.observador ??= new ResizeObserver((entradas) => this.redimensionadas(entradas));
    this.observadas.set(linha, { indice, altura: Number.NaN });
    this.observador.observe(linha);
    return () => {
      this.observadas.delete(linha);
      this.observador?.unobserve(linha);
    };
  }

  private redimensionadas(entradas: readonly ResizeObserverEntry[]): void {
    for (const { target } of entradas) {
      const observada = this.observadas.get(target);
      if (!observada) continue;
      const altura = target.getBoundingClientRect().height;
      if (altura === observada.altura) continue;
      observada.altura = altura;
      this.informar?.(observada.indice, altura);
    }
  }

  aplicar(informar: (indice: number, altura: number) => void): void {
    this.informar = informar;
    if (this.caixas.size === 0 && this.linhas.size === 0) return;
    const caixas = [...this.caixas].filter((c) => c.isConnected);
    const linhas = [...this.linhas].filter(([linha]) => linha.isConnected);
    this.caixas.clear();
    this.linhas.clear();
    // Uma caixa com altura dada volta à natural (uma linha) para ser medida; a recém-montada já está nela.
    for (const caixa of caixas) if (caixa.style.height !== '') caixa.style.height = 'auto';
    // Leituras, todas sobre o mesmo layout: quanto cada caixa cresce além da altura natural.
    const crescimento = new Map<HTMLTextAreaElement, number>();
    const alturas = caixas.map((caixa) => {
      const natural = caixa.offsetHeight;
      const altura = caixa.scrollHeight + natural - caixa.clientHeight;
      const usada = altura === natural ? natural : alturaUsada(caixa, altura);
      crescimento.set(caixa, usada - natural);
      return usada === natural ? null : altura;
    });
    // A linha cresce o que a caixa dela crescer: a altura final sai da conta, sem um segundo layout.
    const medidas = linhas.map(([linha, indice]) => {
      const caixa = linha.querySelector('textarea');
      return [indice, linha.getBoundingClientRect().height + ((caixa && crescimento.get(caixa)) || 0)] as const;
    });
    for (const [indice, altura] of medidas) informar(indice, altura);
    // Escritas, por último: quem foi informado ainda leu o layout calculado acima. A caixa que não cresce fica na
    // altura natural, sem nada a escrever nem a recalcular.
    caixas.forEach((caixa, k) => {
      const altura = alturas[k] === null ? '' : `${alturas[k]}px`;
      if (caixa.style.height !== altura) caixa.style.height = altura;
    });
  }
}

// A altura que a caixa terá com `altura` pedida: os limites do CSS (mínimo, teto de 10 linhas) valem.
function alturaUsada(caixa: HTMLTextAreaElement, altura: number): number {
  const estilo = getComputedStyle(caixa);
  const minimo = Number.parseFloat(estilo.minHeight);
  const maximo = Number.parseFloat(estilo.maxHeight);
  return Math.min(Number.isFinite(maximo) ? maximo : Infinity, Math.max(Number.isFinite(minimo) ? minimo : 0, altura));
}
