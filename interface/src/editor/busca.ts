// Busca no texto das falas: caixa-baixa com as regras do português do Brasil, sem sobreposição.
import type { Segmento } from '../comum/tipos';

export interface Ocorrencia {
  indice: number;
  inicio: number;
  fim: number;
}

export function minusculas(texto: string): string {
  return texto.toLocaleLowerCase('pt-BR');
}

function inicios(palheiro: string, agulha: string): number[] {
  const achados: number[] = [];
  for (let i = palheiro.indexOf(agulha); i !== -1; i = palheiro.indexOf(agulha, i + agulha.length)) achados.push(i);
  return achados;
}

// Inícios das ocorrências em `texto`; a próxima procura começa onde a anterior terminou.
export function ocorrenciasNoTexto(texto: string, busca: string): number[] {
  if (busca === '') return [];
  return inicios(minusculas(texto), minusculas(busca));
}

// As falas intactas são os mesmos objetos entre edições: a caixa-baixa de cada uma é calculada uma
// vez só, e cada tecla na busca só percorre os textos já convertidos.
const caixaBaixa = new WeakMap<Segmento, string>();

function textoMinusculo(fala: Segmento): string {
  let texto = caixaBaixa.get(fala);
  if (texto === undefined) {
    texto = minusculas(fala.texto);
    caixaBaixa.set(fala, texto);
  }
  return texto;
}

// A tela pede as ocorrências mais de uma vez por mudança (a lista e o salto para a primeira):
// a última resposta fica guardada.
let ultima: { falas: readonly Segmento[]; busca: string; ocorrencias: Ocorrencia[] } | null = null;

export function buscarOcorrencias(falas: readonly Segmento[], busca: string): Ocorrencia[] {
  if (busca === '') return [];
  if (ultima && ultima.falas === falas && ultima.busca === busca) return ultima.ocorrencias;
  const agulha = minusculas(busca);
  const ocorrencias: Ocorrencia[] = [];
  for (let indice = 0; indice < falas.length; indice++) {
    const palheiro = textoMinusculo(falas[indice]!);
    if (!palheiro.includes(agulha)) continue;
    for (const inicio of inicios(palheiro, agulha)) ocorrencias.push({ indice, inicio, fim: inicio + busca.length });
  }
  ultima = { falas, busca, ocorrencias };
  return ocorrencias;
}

export interface Trecho {
  texto: string;
  marcado: boolean;
}

// Trechos do texto com cada ocorrência marcada, para o realce acima da caixa de texto.
export function trechosMarcados(texto: string, busca: string): Trecho[] {
  const trechos: Trecho[] = [];
  let ate = 0;
  for (const inicio of ocorrenciasNoTexto(texto, busca)) {
    if (inicio < ate) continue;
    if (inicio > ate) trechos.push({ texto: texto.slice(ate, inicio), marcado: false });
    const fim = Math.min(texto.length, inicio + busca.length);
    trechos.push({ texto: texto.slice(inicio, fim), marcado: true });
    ate = fim;
  }
  if (ate < texto.length || trechos.length === 0) trechos.push({ texto: texto.slice(ate), marcado: false });
  return trechos;
}
