// Apoio dos testes de tela: monta o aplicativo sobre a ponte falsa e oferece dados de exemplo.
import { render, screen } from '@testing-library/react';
import type { Documento, DocumentoAberto, EstadoApp } from '../comum/tipos';
import { Aplicativo } from './Aplicativo';
import { criarPonteFalsa, estadoFalso, type PonteFalsa, type RespostasFalsas } from './ponteFalsa';

export function documentoExemplo(id = 'doc1'): Documento {
  return {
    versao: 1,
    id,
    titulo: 'Audiência de instrução',
    criadoEm: '2025-03-12T13:00:00Z',
    atualizadoEm: '2025-03-12T13:00:00Z',
    modelo: 'juridico',
    idioma: 'pt-BR',
    midia: { arquivo: 'audiencia.mp4', duracaoS: 65, sha256: 'a'.repeat(64) },
    metadados: {},
    vocabulario: [],
    falantes: [{ id: 'f1', nome: 'Juíza' }],
    segmentos: [{ id: 's1', falanteId: 'f1', inicio: 0, fim: 2, texto: 'Bom dia.' }],
  };
}

export function abertoExemplo(id = 'doc1'): DocumentoAberto {
  return { documento: documentoExemplo(id), audioUrl: `/audio/${id}` };
}

/** Monta o aplicativo; com `estado`, espera a tela inicial aparecer. */
export async function montarAplicativo(
  respostas: RespostasFalsas = {},
  estado: EstadoApp | null = estadoFalso(),
): Promise<PonteFalsa> {
  const ponte = criarPonteFalsa(estado ? { estado: { ok: true, valor: estado }, ...respostas } : respostas);
  globalThis.verbeta = ponte;
  render(<Aplicativo />);
  if (estado) await screen.findByRole('heading', { level: 2, name: 'Solte sua gravação aqui' });
  return ponte;
}
