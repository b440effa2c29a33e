// Ações sobre falantes em lote: dar falas a um falante, criar, juntar e remover falantes.
import type { Documento, Falante, Segmento } from '../../comum/tipos';

function falantesDe(doc: Documento): Falante[] {
  return doc.falantes ?? [];
}

function existe(doc: Documento, falanteId: string): boolean {
  return falantesDe(doc).some((f) => f.id === falanteId);
}

// Troca o falante das falas escolhidas; uma fala que muda de falante deixa de estar conferida.
function trocarEmLote(doc: Documento, escolhida: (fala: Segmento) => boolean, falanteId: string, manterConferida: boolean): Documento {
  const segmentos = doc.segmentos ?? [];
  let novos: Segmento[] | null = null;
  for (let i = 0; i < segmentos.length; i++) {
    const fala = segmentos[i]!;
    if (fala.falanteId === falanteId || !escolhida(fala)) continue;
    novos ??= segmentos.slice();
    novos[i] = manterConferida ? { ...fala, falanteId } : { ...fala, falanteId, conferido: false };
  }
  return novos ? { ...doc, segmentos: novos } : doc;
}

export function atribuirFalante(doc: Documento, segmentoIds: readonly string[], falanteId: string): Documento {
  if (!existe(doc, falanteId) || segmentoIds.length === 0) return doc;
  const ids = new Set(segmentoIds);
  return trocarEmLote(doc, (f) => ids.has(f.id), falanteId, false);
}

export function adicionarFalante(doc: Documento, falanteId: string, nome: string, sigla?: string): Documento {
  const aparado = nome.trim();
  if (falanteId.trim() === '' || aparado === '' || existe(doc, falanteId)) return doc;
  const novo: Falante = { id: falanteId, nome: aparado };
  const siglaAparada = sigla?.trim() ?? '';
  if (siglaAparada !== '') novo.sigla = siglaAparada;
  return { ...doc, falantes: [...falantesDe(doc), novo] };
}

// As duas vozes eram a mesma pessoa: como num renomear, as falas conferidas continuam conferidas.
export function juntarFalantes(doc: Documento, origemId: string, destinoId: string): Documento {
  if (origemId === destinoId || !existe(doc, origemId) || !existe(doc, destinoId)) return doc;
  const movido = trocarEmLote(doc, (f) => f.falanteId === origemId, destinoId, true);
  return { ...movido, falantes: falantesDe(doc).filter((f) => f.id !== origemId) };
}

export function removerFalante(doc: Documento, falanteId: string): Documento {
  if (!existe(doc, falanteId) || (doc.segmentos ?? []).some((f) => f.falanteId === falanteId)) return doc;
  return { ...doc, falantes: falantesDe(doc).filter((f) => f.id !== falanteId) };
}
