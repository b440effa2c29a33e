// Cor de cada falante: um hash estável do identificador escolhe uma das seis vozes da paleta.
export const QUANTIDADE_VOZES = 6;

export function indiceVoz(falanteId: string): number {
  let h = 0;
  // Por ponto de código, mas usando a primeira unidade UTF-16 de cada um (o surrogate alto fora do BMP).
  for (const caractere of falanteId) h = (h * 31 + caractere.charCodeAt(0)) % 2 ** 32;
  return h % QUANTIDADE_VOZES;
}

export function corFalante(falanteId: string): string {
  return `var(--vbt-voz-${indiceVoz(falanteId)})`;
}
