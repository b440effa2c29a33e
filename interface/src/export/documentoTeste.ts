// Documentos pequenos para os testes da exportação: só o que cada teste muda precisa ser informado.
import type { Documento, Falante, Segmento } from '../comum/tipos';

export function fala(id: string, falanteId: string, inicio: number, fim: number, texto: string, extra?: Partial<Segmento>): Segmento {
  return { id, falanteId, inicio, fim, texto, ...extra };
}

export function criarDocumento(
  segmentos: Segmento[] = [],
  falantes: Falante[] = [],
  extra?: Partial<Documento>,
): Documento {
  return {
    versao: 1,
    id: 'doc-1',
    titulo: 'Audiência de instrução',
    criadoEm: '2025-03-04T12:05:09.5Z',
    atualizadoEm: '2025-03-04T12:05:09.5Z',
    modelo: 'juridico',
    idioma: 'pt-BR',
    midia: { arquivo: 'audiencia.mp4', duracaoS: 3723.9, sha256: 'a'.repeat(64) },
    metadados: {},
    vocabulario: [],
    falantes,
    segmentos,
    ...extra,
  };
}
