// Quantas linhas novas a sobra ganha por desenho: rolando, a vista entra sempre inteira, e o que a sobra tiver a
// crescer além do passo (a rolagem que muda de sentido dobra a sobra à frente) chega aos poucos, em vez de montar
// uma dúzia de linhas num quadro só.

export const NOVAS_NA_SOBRA_POR_DESENHO = 4;

/**
 * As linhas a desenhar (em ordem) sem mais que `limite` linhas novas fora da vista [`vistaDe`, `vistaAte`): das que
 * não estavam em `antes`, ficam as mais perto da vista, então a sobra continua sem buracos; `extras` (a linha com
 * foco, a do pedido de foco) ficam sempre. `completa` diz se todas couberam; quando não, um próximo desenho traz o
 * resto.
 */
export function limitarNovasNaSobra(
  linhas: readonly number[],
  vistaDe: number,
  vistaAte: number,
  antes: ReadonlySet<number>,
  extras: readonly number[] = [],
  limite = NOVAS_NA_SOBRA_POR_DESENHO,
): { linhas: readonly number[]; completa: boolean } {
  const novas = linhas.filter((i) => (i < vistaDe || i >= vistaAte) && !antes.has(i) && !extras.includes(i));
  if (novas.length <= limite) return { linhas, completa: true };
  const distancia = (i: number) => (i < vistaDe ? vistaDe - i : i - vistaAte + 1);
  const fora = new Set([...novas].sort((a, b) => distancia(a) - distancia(b) || a - b).slice(limite));
  return { linhas: linhas.filter((i) => !fora.has(i)), completa: false };
}
