// Vagas das linhas desenhadas: a chave de cada linha na lista. Numa rolagem, a fala que entra na vista toma a vaga
// de uma que saiu, e a linha (componente e elementos) é reaproveitada com a fala nova em vez de desmontada e montada.

export interface Vagas {
  /** Vaga de cada fala desenhada. */
  readonly porFala: ReadonlyMap<string, number>;
  /** A próxima vaga nunca usada. */
  readonly proxima: number;
}

export const SEM_VAGAS: Vagas = { porFala: new Map(), proxima: 0 };

/**
 * As vagas do novo desenho, com `ids` na ordem da lista. Quem continua desenhado guarda a vaga. As falas que entram
 * tomam as vagas das que saíram só quando as que continuam são mais numerosas que as que entram mais uma: então a
 * ordem das que continuam é a mais longa que se mantém, e é a linha reaproveitada que muda de lugar no documento, e
 * nunca uma que continua (a linha com foco sempre continua, e movê-la tiraria o foco dela). Num salto, que troca
 * quase todas as linhas, as que entram recebem vagas novas.
 */
export function atribuirVagas(anteriores: Vagas, ids: readonly string[]): Vagas {
  // As mesmas linhas (uma medida, um realce): nada a refazer — a lista desenha várias vezes por quadro ao rolar.
  if (ids.length === anteriores.porFala.size && ids.every((id) => anteriores.porFala.has(id))) return anteriores;
  const porFala = new Map<string, number>();
  const entram: string[] = [];
  for (const id of ids) {
    const vaga = anteriores.porFala.get(id);
    if (vaga === undefined) entram.push(id);
    else porFala.set(id, vaga);
  }
  let proxima = anteriores.proxima;
  if (entram.length === 0) return { porFala, proxima };
  const livres: number[] = [];
  if (porFala.size > entram.length + 1) {
    for (const [id, vaga] of anteriores.porFala) if (!porFala.has(id)) livres.push(vaga);
  }
  for (const id of entram) porFala.set(id, livres.pop() ?? proxima++);
  return { porFala, proxima };
}
