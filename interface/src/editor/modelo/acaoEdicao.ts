// Ações de edição que o editor aplica a um documento, e o registro do histórico de desfazer/refazer.
import type { Documento } from '../../comum/tipos';

interface Carimbo {
  // Momento da edição (ISO 8601, UTC, milissegundos); gravado no documento quando a ação muda algo.
  atualizadoEm?: string;
}

export type AcaoEdicao =
  | ({ tipo: 'editarTexto'; segmentoId: string; texto: string } & Carimbo)
  | ({ tipo: 'trocarFalante'; segmentoId: string; falanteId: string } & Carimbo)
  | ({ tipo: 'conferir'; segmentoId: string; conferido: boolean } & Carimbo)
  | ({ tipo: 'juntar'; segmentoId: string } & Carimbo)
  | ({ tipo: 'dividir'; segmentoId: string; cursor: number; novoId: string } & Carimbo)
  | ({ tipo: 'renomearFalante'; falanteId: string; nome: string } & Carimbo)
  | { tipo: 'desfazer' }
  | { tipo: 'refazer' };

export type AcaoDocumento = Exclude<AcaoEdicao, { tipo: 'desfazer' } | { tipo: 'refazer' }>;

export interface HistoricoEdicao {
  readonly presente: Documento;
  // Mais antigo primeiro; o último é o que "desfazer" restaura.
  readonly passado: readonly Documento[];
  // O primeiro é o que "refazer" restaura.
  readonly futuro: readonly Documento[];
}

export function acaoNaoPrevista(valor: never): never {
  throw new Error(`Ação de edição desconhecida: ${JSON.stringify(valor)}`);
}
