// Substituir ocorrências no texto das falas (uma só ou todas), com as regras de localizar; nomes de falante ficam.
import type { Documento, Segmento } from '../../comum/tipos';
import { textoMinusculo } from '../busca/busca';
import { localizar, substituirEm, type OpcoesBusca } from '../busca/localizar';
import { comTextoCorrigido } from './textoCorrigido';

export interface AlvoSubstituicao {
  segmentoId: string;
  inicio: number;
}

function ocorrencias(fala: Segmento, busca: string, opcoes: OpcoesBusca): number[] {
  return localizar(fala.texto, busca, opcoes, opcoes.diferenciarMaiusculas ? undefined : textoMinusculo(fala));
}

export function substituirOcorrencias(
  doc: Documento,
  busca: string,
  substituto: string,
  opcoes: OpcoesBusca,
  alvo?: AlvoSubstituicao,
): Documento {
  if (busca === '') return doc;
  const segmentos = doc.segmentos ?? [];
  if (alvo) {
    const indice = segmentos.findIndex((f) => f.id === alvo.segmentoId);
    const fala = segmentos[indice];
    if (!fala || !ocorrencias(fala, busca, opcoes).includes(alvo.inicio)) return doc;
    const texto = substituirEm(fala.texto, [alvo.inicio], busca.length, substituto);
    if (texto === fala.texto) return doc;
    const novos = segmentos.slice();
    novos[indice] = comTextoCorrigido(fala, texto);
    return { ...doc, segmentos: novos };
  }
  let novos: Segmento[] | null = null;
  for (let i = 0; i < segmentos.length; i++) {
    const fala = segmentos[i]!;
    const inicios = ocorrencias(fala, busca, opcoes);
    if (inicios.length === 0) continue;
    const texto = substituirEm(fala.texto, inicios, busca.length, substituto);
    if (texto === fala.texto) continue;
    novos ??= segmentos.slice();
    novos[i] = comTextoCorrigido(fala, texto);
  }
  return novos ? { ...doc, segmentos: novos } : doc;
}
