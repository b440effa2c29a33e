// Cor de cada falante pela posição dele na lista: as seis vozes da paleta, depois outros tons distintos.
export const QUANTIDADE_VOZES = 10;

// Posição fora da lista (falante não identificado): a cor secundária, sem voz.
export function corFalante(posicao: number): string {
  if (posicao < 0) return 'var(--vbt-secundario)';
  return `var(--vbt-voz-${posicao % QUANTIDADE_VOZES})`;
}
