// Quantas falas cada falante tem, e a próxima fala de um falante depois de uma posição.
import type { Segmento } from '../../comum/tipos';
import { trocasPreservam } from '../modelo/falasMudadas';

export function contarFalas(falas: readonly Segmento[]): Map<string, number> {
  const contagem = new Map<string, number>();
  for (const fala of falas) contagem.set(fala.falanteId, (contagem.get(fala.falanteId) ?? 0) + 1);
  return contagem;
}

/**
 * Contagem que devolve a anterior quando nenhuma fala mudou de falante: uma tecla olha só a fala trocada,
 * sem refazer o mapa nem redesenhar o painel de falantes.
 */
export function contarFalasDesde(
  falas: readonly Segmento[],
  anterior: { falas: readonly Segmento[]; contagem: Map<string, number> } | null,
): Map<string, number> {
  if (anterior && trocasPreservam(anterior.falas, falas, (a, b) => a.falanteId === b.falanteId)) return anterior.contagem;
  return contarFalas(falas);
}

/** Posição da próxima fala do falante depois de `depoisDe`, voltando ao começo; -1 se ele não tem falas. */
export function proximaFalaDe(falas: readonly Segmento[], falanteId: string, depoisDe: number): number {
  const n = falas.length;
  for (let passo = 1; passo <= n; passo++) {
    const i = (((depoisDe + passo) % n) + n) % n;
    if (falas[i]!.falanteId === falanteId) return i;
  }
  return -1;
}
