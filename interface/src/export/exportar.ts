// Substituto mínimo do módulo de exportação até ele chegar a main.
import type { Documento } from '../comum/tipos';

export async function exportarNoNavegador(documento: Documento, formato: string): Promise<Uint8Array> {
  if (formato !== 'txt') throw new Error(`Formato de exportação não suportado: ${formato}.`);
  const linhas = (documento.segmentos ?? []).map((s) => s.texto);
  return new TextEncoder().encode(linhas.join('\n'));
}
