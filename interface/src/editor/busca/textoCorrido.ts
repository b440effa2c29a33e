// Os textos em caixa-baixa de todas as falas num texto só, separados por um caractere que nenhuma busca digitada
// contém: uma busca simples percorre o documento com um indexOf só, em vez de um por fala.
const SEPARADOR = '\u0000';

export class TextoCorrido {
  private constructor(
    private readonly texto: string,
    // Onde cada fala começa no texto, e o fim como última entrada.
    private readonly inicios: Int32Array,
  ) {}

  static de(minusculos: readonly string[]): TextoCorrido {
    const inicios = new Int32Array(minusculos.length + 1);
    let posicao = 0;
    for (let i = 0; i < minusculos.length; i++) {
      inicios[i] = posicao;
      posicao += minusculos[i]!.length + 1;
    }
    inicios[minusculos.length] = posicao;
    return new TextoCorrido(minusculos.join(SEPARADOR), inicios);
  }

  /** Se `agulha` pode ser contada aqui: não vazia e sem o separador. */
  static aceita(agulha: string): boolean {
    return agulha !== '' && !agulha.includes(SEPARADOR);
  }

  /**
   * Conta as ocorrências sem sobreposição de `agulha` em cada fala, como um indexOf fala a fala: nenhuma atravessa o
   * separador. `anotar` recebe, em ordem, só as falas com alguma.
   */
  contar(agulha: string, anotar: (indice: number, n: number) => void): void {
    const { texto, inicios } = this;
    let fala = 0;
    let n = 0;
    for (let i = texto.indexOf(agulha); i !== -1; i = texto.indexOf(agulha, i + agulha.length)) {
      if (i >= inicios[fala + 1]!) {
        if (n > 0) anotar(fala, n);
        n = 0;
        do fala++;
        while (i >= inicios[fala + 1]!);
      }
      n++;
    }
    if (n > 0) anotar(fala, n);
  }
}
