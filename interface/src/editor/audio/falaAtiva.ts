// Fala sob o cursor de reprodução, por busca binária nas falas em ordem de tempo.
import type { Segmento } from '../../comum/tipos';

export function falaAtivaEm(falas: readonly Segmento[], posicao: number): number {
  let baixo = 0;
  let alto = falas.length - 1;
  let achado = -1;
  while (baixo <= alto) {
    const meio = Math.floor((baixo + alto) / 2);
    if ((falas[meio] as Segmento).inicio <= posicao) {
      achado = meio;
      baixo = meio + 1;
    } else alto = meio - 1;
  }
  const fala = falas[achado];
  return fala && posicao < fala.fim ? achado : -1;
}
