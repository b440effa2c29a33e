// Documentos pequenos para os testes do editor.
import type { Documento, Falante, Segmento } from '../../comum/tipos';

export function fala(id: string, texto: string, extra: Partial<Segmento> = {}): Segmento {
  return { id, falanteId: 'f1', inicio: 0, fim: 1, texto, ...extra };
}

export const falantesPadrao: Falante[] = [
  { id: 'f1', nome: 'Juíza' },
  { id: 'f2', nome: 'Testemunha' },
];

export function documento(segmentos: Segmento[], extra: Partial<Documento> = {}): Documento {
  return {
    versao: 1,
    id: 'doc1',
    titulo: 'Audiência de instrução',
    criadoEm: '2025-03-04T12:00:00Z',
    atualizadoEm: '2025-03-04T12:00:00Z',
    modelo: 'juridico',
    idioma: 'pt-BR',
    midia: { arquivo: 'audiencia.mp3', duracaoS: 3725, sha256: 'a'.repeat(64) },
    metadados: { processo: '0001' },
    vocabulario: [],
    falantes: falantesPadrao,
    segmentos,
    ...extra,
  };
}

// Documento longo e determinístico, com falantes alternados e palavras que batem com o texto.
export function documentoLongo(quantidade: number): Documento {
  const segmentos: Segmento[] = [];
  for (let i = 0; i < quantidade; i++) {
    const texto = `Fala número ${i} da audiência com algumas palavras a mais`;
    const inicio = i * 4;
    const palavras = texto.split(' ').map((t, k) => ({ t, inicio: inicio + k * 0.4, fim: inicio + k * 0.4 + 0.35 }));
    segmentos.push({ id: `s${i}`, falanteId: i % 3 === 0 ? 'f2' : 'f1', inicio, fim: inicio + 4, texto, palavras });
  }
  return documento(segmentos, { midia: { arquivo: 'longa.mp3', duracaoS: quantidade * 4, sha256: 'b'.repeat(64) } });
}
