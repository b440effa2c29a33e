// O que a lista mostra de cada trabalho: rótulo do estado, linha de status, selo e ações possíveis.
import type { EstadoTrabalho, TrabalhoLocal } from '../comum/tipos';
import { formatarTempo } from '../editor/tempo';

export const rotulosEstado: Readonly<Record<EstadoTrabalho, string>> = {
  preparando: 'Preparando áudio',
  enviando: 'Enviando áudio',
  na_fila: 'Na fila',
  processando: 'Transcrevendo',
  pronto: 'Pronto para abrir',
  erro: 'Precisa de atenção',
  cancelado: 'Cancelado',
};

/** Um estado desconhecido (núcleo mais novo) não tem rótulo nem conta como ativo. */
export function rotuloEstado(estado: string): string {
  return Object.hasOwn(rotulosEstado, estado) ? rotulosEstado[estado as EstadoTrabalho] : '';
}

export function estaAtivo(estado: EstadoTrabalho): boolean {
  switch (estado) {
    case 'na_fila':
    case 'preparando':
    case 'enviando':
    case 'processando':
      return true;
    case 'pronto':
    case 'erro':
    case 'cancelado':
      return false;
    default: {
      const desconhecido: never = estado;
      void desconhecido;
      return false;
    }
  }
}

export function linhaStatus(t: TrabalhoLocal): string {
  const rotulo = rotuloEstado(t.estado);
  if (t.estimativaS === undefined || t.estimativaS === null) return rotulo;
  return `${rotulo} · estimativa de ${formatarTempo(t.estimativaS)}`;
}

export type Selo = { tipo: 'erro'; texto: 'Erro' } | { tipo: 'progresso'; texto: string };

/** Sem documento, o selo mostra o erro ou o progresso em porcentagem inteira. */
export function seloDoTrabalho(t: TrabalhoLocal): Selo | null {
  if (t.documentoId) return null;
  if (t.estado === 'erro') return { tipo: 'erro', texto: 'Erro' };
  return { tipo: 'progresso', texto: `${Math.round(t.progresso * 100)}%` };
}

export function podeRepetir(t: TrabalhoLocal): boolean {
  return t.estado === 'erro' || t.estado === 'cancelado';
}

export function contagemTrabalhos(n: number): string {
  return `${n} ${n === 1 ? 'trabalho' : 'trabalhos'}`;
}
