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

// Inícios das ocorrências em `texto`; a próxima procura começa onde a anterior terminou.
export function ocorrenciasNoTexto(texto: string, busca: string): number[] {
  if (busca === '') return [];
  const agulha = minusculas(busca);
  const palheiro = minusculas(texto);
  const inicios: number[] = [];
  for (let i = palheiro.indexOf(agulha); i !== -1; i = palheiro.indexOf(agulha, i + agulha.length)) inicios.push(i);
  return inicios;
}

// As falas intactas são os mesmos objetos entre edições: guardar o resultado por fala evita
// refazer a busca no documento inteiro a cada tecla digitada.
const cache = new WeakMap<Segmento, { busca: string; inicios: number[] }>();

function iniciosDaFala(fala: Segmento, busca: string): number[] {
  const guardado = cache.get(fala);
  if (guardado && guardado.busca === busca) return guardado.inicios;
  const inicios = ocorrenciasNoTexto(fala.texto, busca);
  cache.set(fala, { busca, inicios });
  return inicios;
}

export function buscarOcorrencias(falas: readonly Segmento[], busca: string): Ocorrencia[] {
  if (busca === '') return [];
  const ocorrencias: Ocorrencia[] = [];
  falas.forEach((fala, indice) => {
    for (const inicio of iniciosDaFala(fala, busca)) ocorrencias.push({ indice, inicio, fim: inicio + busca.length });
  });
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
