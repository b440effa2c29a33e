// A posição da reprodução fora do estado do editor: a cada quadro só a faixa de ondas, que a assina, desenha de novo.
import { useSyncExternalStore } from 'react';

export class RelogioReproducao {
  private segundos = 0;
  private readonly ouvintes = new Set<() => void>();

  get atual(): number {
    return this.segundos;
  }

  definir(segundos: number): void {
    if (segundos === this.segundos) return;
    this.segundos = segundos;
    for (const ouvinte of this.ouvintes) ouvinte();
  }

  readonly assinar = (ouvinte: () => void): (() => void) => {
    this.ouvintes.add(ouvinte);
    return () => this.ouvintes.delete(ouvinte);
  };
}

/** A posição atual; o componente que chama é desenhado de novo a cada mudança dela. */
export function usePosicao(relogio: RelogioReproducao): number {
  return useSyncExternalStore(relogio.assinar, () => relogio.atual);
}
