// Ações de edição que o editor aplica a um documento, e o registro do histórico de desfazer/refazer.
import type { Documento } from '../../comum/tipos';
import type { OpcoesBusca } from '../busca/localizar';
import type { AlvoSubstituicao } from './substituir';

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
  | ({ tipo: 'atribuirFalante'; segmentoIds: readonly string[]; falanteId: string } & Carimbo)
  | ({ tipo: 'adicionarFalante'; falanteId: string; nome: string; sigla?: string } & Carimbo)
  | ({ tipo: 'juntarFalantes'; origemId: string; destinoId: string } & Carimbo)
  | ({ tipo: 'removerFalante'; falanteId: string } & Carimbo)
  // Sem `alvo`, todas as ocorrências do documento; com ele, só a que começa ali.
  | ({ tipo: 'substituir'; busca: string; substituto: string; opcoes: OpcoesBusca; alvo?: AlvoSubstituicao } & Carimbo)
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
