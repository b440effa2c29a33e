// Passo de documento: transforma um documento imutável no seguinte, compartilhando o que não mudou.
import type { Documento, Falante, Segmento } from '../../comum/tipos';
import { acaoNaoPrevista, type AcaoDocumento } from './acaoEdicao';
import { adicionarFalante, atribuirFalante, juntarFalantes, removerFalante } from './acoesFalantes';
import { dividirFala } from './dividirFala';
import { registrarTroca } from './falasMudadas';
import { substituirOcorrencias } from './substituir';
import { comTextoCorrigido, semPalavras } from './textoCorrigido';

function juntarFalas(a: Segmento, b: Segmento): Segmento {
  const juntas: Segmento = {
    ...semPalavras(a),
    fim: Math.max(a.fim, b.fim),
    texto: `${a.texto.trimEnd()} ${b.texto.trimStart()}`,
    conferido: false,
  };
  if (Array.isArray(a.palavras) && Array.isArray(b.palavras)) juntas.palavras = [...a.palavras, ...b.palavras];
  return juntas;
}

// Substitui `quantas` falas a partir de `indice`; só a lista é copiada, as falas intactas são as mesmas.
function comFalas(doc: Documento, indice: number, quantas: number, novas: Segmento[]): Documento {
  const antes = doc.segmentos ?? [];
  const segmentos = antes.slice();
  segmentos.splice(indice, quantas, ...novas);
  registrarTroca(segmentos, antes, indice, quantas);
  return { ...doc, segmentos };
}

function renomear(doc: Documento, falanteId: string, nome: string): Documento {
  const aparado = nome.trim();
  const falantes = doc.falantes ?? [];
  const indice = falantes.findIndex((f) => f.id === falanteId);
  const atual = falantes[indice];
  if (aparado === '' || !atual || atual.nome === aparado) return doc;
  const novos: Falante[] = falantes.slice();
  novos[indice] = { ...atual, nome: aparado };
  return { ...doc, falantes: novos };
}

export function aplicarAcao(doc: Documento, acao: AcaoDocumento): Documento {
  switch (acao.tipo) {
    case 'renomearFalante':
      return renomear(doc, acao.falanteId, acao.nome);
    case 'atribuirFalante':
      return atribuirFalante(doc, acao.segmentoIds, acao.falanteId);
    case 'adicionarFalante':
      return adicionarFalante(doc, acao.falanteId, acao.nome, acao.sigla);
    case 'juntarFalantes':
      return juntarFalantes(doc, acao.origemId, acao.destinoId);
    case 'removerFalante':
      return removerFalante(doc, acao.falanteId);
    case 'substituir':
      return substituirOcorrencias(doc, acao.busca, acao.substituto, acao.opcoes, acao.alvo);
    default:
      return aplicarNaFala(doc, acao);
  }
}

type AcaoDeFala = Extract<AcaoDocumento, { segmentoId: string }>;

function aplicarNaFala(doc: Documento, acao: AcaoDeFala): Documento {
  const segmentos = doc.segmentos ?? [];
  const indice = segmentos.findIndex((s) => s.id === acao.segmentoId);
  const fala = segmentos[indice];
  if (!fala) return doc;

  switch (acao.tipo) {
    case 'editarTexto':
      if (fala.texto === acao.texto) return doc;
      return comFalas(doc, indice, 1, [comTextoCorrigido(fala, acao.texto)]);
    case 'trocarFalante':
      if (fala.falanteId === acao.falanteId) return doc;
      if (!(doc.falantes ?? []).some((f) => f.id === acao.falanteId)) return doc;
      return comFalas(doc, indice, 1, [{ ...fala, falanteId: acao.falanteId, conferido: false }]);
    case 'conferir':
      if ((fala.conferido ?? false) === acao.conferido) return doc;
      return comFalas(doc, indice, 1, [{ ...fala, conferido: acao.conferido }]);
    case 'juntar': {
      const seguinte = segmentos[indice + 1];
      if (!seguinte) return doc;
      return comFalas(doc, indice, 2, [juntarFalas(fala, seguinte)]);
    }
    case 'dividir': {
      if (!Number.isInteger(acao.cursor) || acao.cursor <= 0 || acao.cursor >= fala.texto.length) return doc;
      if (acao.novoId.trim() === '' || segmentos.some((s) => s.id === acao.novoId)) return doc;
      const metades = dividirFala(fala, acao.cursor, acao.novoId);
      return metades ? comFalas(doc, indice, 1, metades) : doc;
    }
    default:
      return acaoNaoPrevista(acao);
  }
}
