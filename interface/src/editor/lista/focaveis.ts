// Controles de uma linha que recebem o foco e os pedidos de foco que a lista entrega às linhas.
export type AlvoFoco = 'texto' | 'primeiro' | 'ultimo';

// Início e fim de uma seleção de texto, em unidades UTF-16.
export type Selecao = readonly [number, number];

export type IrParaLinha = (indice: number, foco?: AlvoFoco, selecao?: Selecao) => void;

const SELETOR = 'button:not(:disabled), select:not(:disabled), input:not(:disabled), textarea:not(:disabled)';

// Na ordem em que aparecem: o primeiro é o botão de tempo e o último a caixa de texto.
export function controlesFocaveis(linha: Element): HTMLElement[] {
  return Array.from(linha.querySelectorAll<HTMLElement>(SELETOR));
}

export function alvoDoFoco(linha: Element, foco: AlvoFoco): HTMLElement | null {
  switch (foco) {
    case 'texto':
      return linha.querySelector('textarea');
    case 'primeiro':
      return controlesFocaveis(linha)[0] ?? null;
    case 'ultimo':
      return controlesFocaveis(linha).at(-1) ?? null;
    default: {
      const nunca: never = foco;
      return nunca;
    }
  }
}

// Id da fala cuja linha contém o foco do teclado, se o foco estiver dentro de `raiz`.
export function falaComFoco(raiz: Element | null): string | null {
  const ativo = raiz?.ownerDocument.activeElement;
  if (!raiz || !ativo || !raiz.contains(ativo)) return null;
  return ativo.closest('[data-fala-id]')?.getAttribute('data-fala-id') ?? null;
}
