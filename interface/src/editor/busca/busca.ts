// Busca no texto das falas: caixa-baixa com as regras do português do Brasil, sem sobreposição.
import type { Segmento } from '../../comum/tipos';
import { falasMudadas } from '../modelo/falasMudadas';
import { colunaDe, ContagemCaracteres, TETO } from './contagemCaracteres';
import { localizar, minusculas, OPCOES_PADRAO, opcoesPadrao, type OpcoesBusca } from './localizar';
import { TextoCorrido } from './textoCorrido';

export interface Ocorrencia {
  indice: number;
  inicio: number;
  fim: number;
}

function inicios(palheiro: string, agulha: string): number[] {
  const achados: number[] = [];
  for (let i = palheiro.indexOf(agulha); i !== -1; i = palheiro.indexOf(agulha, i + agulha.length)) achados.push(i);
  return achados;
}

function contar(palheiro: string, agulha: string): number {
  let n = 0;
  for (let i = palheiro.indexOf(agulha); i !== -1; i = palheiro.indexOf(agulha, i + agulha.length)) n++;
  return n;
}

// Inícios das ocorrências em `texto`; a próxima procura começa onde a anterior terminou.
export function ocorrenciasNoTexto(texto: string, busca: string): number[] {
  return localizar(texto, busca, OPCOES_PADRAO);
}

// As falas intactas são os mesmos objetos entre edições: a caixa-baixa de cada uma é calculada uma
// vez só, e cada tecla na busca só percorre os textos já convertidos.
const caixaBaixa = new WeakMap<Segmento, string>();

export function textoMinusculo(fala: Segmento): string {
  let texto = caixaBaixa.get(fala);
  if (texto === undefined) {
    texto = minusculas(fala.texto);
    caixaBaixa.set(fala, texto);
  }
  return texto;
}

// Os textos em caixa-baixa da lista de falas atual, na ordem dela: cada tecla na busca percorre um
// vetor de textos, sem consultar o mapa fala a fala.
// A contagem de caracteres acompanha os textos: feita num momento ocioso, atualizada fala a fala depois.
// O texto corrido é feito quando uma busca nova precisa dele, e refeito só depois de uma mudança.
interface Textos {
  falas: readonly Segmento[];
  minusculos: string[];
  caracteres: ContagemCaracteres | null;
  corrido: TextoCorrido | null;
}
let textos: Textos | null = null;

function textosMinusculos(falas: readonly Segmento[]): string[] {
  if (textos?.falas === falas) return textos.minusculos;
  // Depois de uma tecla numa fala, só o texto dela muda: o vetor anterior é copiado e a fala trocada, convertida.
  const mudadas = textos ? falasMudadas(textos.falas, falas) : null;
  let minusculos: string[];
  let caracteres: ContagemCaracteres | null = null;
  if (textos && mudadas) {
    minusculos = textos.minusculos.slice();
    // Só a versão mais nova dos textos é lida: a tabela passa para ela e é corrigida no lugar.
    caracteres = textos.caracteres;
    for (const i of mudadas) {
      minusculos[i] = textoMinusculo(falas[i]!);
      caracteres?.contarFala(i, minusculos[i]!);
    }
  } else {
    minusculos = falas.map(textoMinusculo);
    if (textos?.caracteres) caracteres = ContagemCaracteres.de(minusculos);
  }
  textos = { falas, minusculos, caracteres, corrido: null };
  return minusculos;
}

function textoCorrido(falas: readonly Segmento[]): TextoCorrido {
  const minusculos = textosMinusculos(falas);
  textos!.corrido ??= TextoCorrido.de(minusculos);
  return textos!.corrido;
}

/** Prepara os textos em caixa-baixa de `falas`, a contagem de caracteres e o texto corrido antes da primeira tecla na busca. */
export function prepararBusca(falas: readonly Segmento[]): void {
  const minusculos = textosMinusculos(falas);
  if (textos && !textos.caracteres) textos.caracteres = ContagemCaracteres.de(minusculos);
  textoCorrido(falas);
}

/** As ocorrências de uma busca, em ordem de fala e de posição, sem um objeto por ocorrência. */
export interface ResultadoBusca {
  readonly total: number;
  /** A k-ésima ocorrência (0 ≤ k < total). */
  ocorrencia(k: number): Ocorrencia | undefined;
  /** Se a fala nesta posição tem alguma ocorrência. */
  temNaFala(indice: number): boolean;
}

const NENHUMA: ResultadoBusca = { total: 0, ocorrencia: () => undefined, temNaFala: () => false };

// Posição do primeiro elemento de `ordenados` que não é menor que `valor`.
function primeiroNaoMenor(ordenados: Int32Array, valor: number): number {
  let baixo = 0;
  let alto = ordenados.length;
  while (baixo < alto) {
    const meio = (baixo + alto) >> 1;
    if (ordenados[meio]! < valor) baixo = meio + 1;
    else alto = meio;
  }
  return baixo;
}

interface Calculo {
  falas: readonly Segmento[];
  busca: string;
  opcoes: OpcoesBusca;
  agulha: string;
  // Índices das falas com alguma ocorrência e, para cada uma, o total acumulado até ela inclusive.
  comOcorrencia: Int32Array;
  acumulado: Int32Array;
  resultado: ResultadoBusca;
}

// Sem opções, a contagem simples sobre a caixa-baixa; com elas, a regra inteira de localizar.
function iniciosCom(fala: Segmento, palheiro: string, busca: string, agulha: string, opcoes: OpcoesBusca): number[] {
  return opcoesPadrao(opcoes) ? inicios(palheiro, agulha) : localizar(fala.texto, busca, opcoes, palheiro);
}

function resultadoDe(
  falas: readonly Segmento[],
  busca: string,
  agulha: string,
  opcoes: OpcoesBusca,
  comOcorrencia: Int32Array,
  acumulado: Int32Array,
): ResultadoBusca {
  const total = acumulado.length === 0 ? 0 : acumulado[acumulado.length - 1]!;
  return {
    total,
    ocorrencia(k) {
      if (!(k >= 0 && k < total)) return undefined;
      // A primeira fala cujo acumulado passa de k.
      const baixo = primeiroNaoMenor(acumulado, k + 1);
      const indice = comOcorrencia[baixo]!;
      const antes = baixo === 0 ? 0 : acumulado[baixo - 1]!;
      const fala = falas[indice]!;
      const inicio = iniciosCom(fala, textoMinusculo(fala), busca, agulha, opcoes)[k - antes]!;
      return { indice, inicio, fim: inicio + busca.length };
    },
    temNaFala(indice) {
      return comOcorrencia[primeiroNaoMenor(comOcorrencia, indice)] === indice;
    },
  };
}

// A tela pede as ocorrências mais de uma vez por mudança (a lista e o salto para a primeira): a
// última resposta fica guardada. Quem digita estende a busca anterior: só as falas que tinham a
// busca anterior podem ter a nova.
let ultimo: Calculo | null = null;

// Abaixo disto, as falas candidatas são contadas uma a uma.
const POUCAS_CANDIDATAS = 500;

function mesmasOpcoes(a: OpcoesBusca, b: OpcoesBusca): boolean {
  return a.diferenciarMaiusculas === b.diferenciarMaiusculas && a.palavrasInteiras === b.palavrasInteiras;
}

// Ocorrências de `busca` numa fala, já com a caixa-baixa dela.
function contarNaFala(fala: Segmento, palheiro: string, busca: string, agulha: string, simples: boolean, opcoes: OpcoesBusca): number {
  if (!palheiro.includes(agulha)) return 0;
  return simples ? contar(palheiro, agulha) : localizar(fala.texto, busca, opcoes, palheiro).length;
}

// Monta o cálculo de uma busca: `percorrer` anota, em ordem de fala, quantas ocorrências cada fala tem (até
// `quantas` falas); as que não têm nenhuma ficam de fora.
function montarCalculo(
  falas: readonly Segmento[],
  busca: string,
  agulha: string,
  opcoes: OpcoesBusca,
  quantas: number,
  percorrer: (anotar: (indice: number, n: number) => void) => void,
): Calculo {
  const comOcorrencia = new Int32Array(quantas);
  const acumulado = new Int32Array(quantas);
  let achadas = 0;
  let total = 0;
  percorrer((indice, n) => {
    if (n === 0) return;
    total += n;
    comOcorrencia[achadas] = indice;
    acumulado[achadas] = total;
    achadas++;
  });
  const falasAchadas = comOcorrencia.subarray(0, achadas);
  const acumulados = acumulado.subarray(0, achadas);
  const resultado = resultadoDe(falas, busca, agulha, opcoes, falasAchadas, acumulados);
  return { falas, busca, opcoes, agulha, comOcorrencia: falasAchadas, acumulado: acumulados, resultado };
}

// A mesma busca depois de uma edição que manteve o número de falas: só as falas trocadas são contadas de novo, e as
// listas de falas achadas e de totais acumulados são refeitas com elas no lugar.
function recontar(antes: Calculo, falas: readonly Segmento[], mudadas: readonly number[], minusculos: string[]): Calculo {
  const simples = opcoesPadrao(antes.opcoes);
  const { busca, agulha, opcoes } = antes;
  const novas = mudadas.map((i) => contarNaFala(falas[i]!, minusculos[i]!, busca, agulha, simples, opcoes));
  return montarCalculo(falas, busca, agulha, opcoes, antes.comOcorrencia.length + mudadas.length, (anotar) => {
    let k = 0;
    for (let j = 0; j < antes.comOcorrencia.length; j++) {
      const indice = antes.comOcorrencia[j]!;
      for (; k < mudadas.length && mudadas[k]! < indice; k++) anotar(mudadas[k]!, novas[k]!);
      if (k < mudadas.length && mudadas[k] === indice) {
        anotar(indice, novas[k]!);
        k++;
        continue;
      }
      anotar(indice, antes.acumulado[j]! - (j === 0 ? 0 : antes.acumulado[j - 1]!));
    }
    for (; k < mudadas.length; k++) anotar(mudadas[k]!, novas[k]!);
  });
}

export function buscarOcorrencias(falas: readonly Segmento[], busca: string, opcoes: OpcoesBusca = OPCOES_PADRAO): ResultadoBusca {
  if (busca === '') return NENHUMA;
  if (ultimo && ultimo.busca === busca && mesmasOpcoes(ultimo.opcoes, opcoes)) {
    if (ultimo.falas === falas) return ultimo.resultado;
    // Uma tecla numa fala com a busca ativa: conta de novo só o que mudou.
    const mudadas = falasMudadas(ultimo.falas, falas);
    if (mudadas) {
      ultimo = recontar(ultimo, falas, mudadas, textosMinusculos(falas));
      return ultimo.resultado;
    }
  }
  const agulha = minusculas(busca);
  const simples = opcoesPadrao(opcoes);
  // Só a busca simples estreita: com palavras inteiras, "sous" não acha a fala que tem "sousa".
  const estreitar = simples && ultimo !== null && ultimo.falas === falas && opcoesPadrao(ultimo.opcoes) && agulha.startsWith(ultimo.agulha);
  const candidatas = estreitar ? ultimo!.comOcorrencia : null;
  const minusculos = textosMinusculos(falas);
  // Um caractere só, em todas as falas: a coluna da tabela dá cada contagem.
  const coluna = simples && !candidatas ? colunaDe(agulha) : -1;
  const tabela = coluna >= 0 ? textos?.caracteres : null;
  const quantas = candidatas ? candidatas.length : falas.length;
  // Muitas falas a ver, sem a tabela: um indexOf só no texto corrido sai mais barato que um por fala.
  if (simples && !tabela && quantas >= POUCAS_CANDIDATAS && TextoCorrido.aceita(agulha)) {
    const corrido = textoCorrido(falas);
    ultimo = montarCalculo(falas, busca, agulha, opcoes, quantas, (anotar) => corrido.contar(agulha, anotar));
    return ultimo.resultado;
  }
  ultimo = montarCalculo(falas, busca, agulha, opcoes, quantas, (anotar) => {
    for (let k = 0; k < quantas; k++) {
      const indice = candidatas ? candidatas[k]! : k;
      const naTabela = tabela ? tabela.ler(indice, coluna) : -1;
      anotar(
        indice,
        naTabela >= 0 && naTabela < TETO ? naTabela : contarNaFala(falas[indice]!, minusculos[indice]!, busca, agulha, simples, opcoes),
      );
    }
  });
  return ultimo.resultado;
}

export interface Trecho {
  texto: string;
  marcado: boolean;
}

// Trechos do texto com cada ocorrência marcada, para o realce acima da caixa de texto.
export function trechosMarcados(texto: string, busca: string, opcoes: OpcoesBusca = OPCOES_PADRAO): Trecho[] {
  const trechos: Trecho[] = [];
  let ate = 0;
  for (const inicio of localizar(texto, busca, opcoes)) {
    if (inicio < ate) continue;
    if (inicio > ate) trechos.push({ texto: texto.slice(ate, inicio), marcado: false });
    const fim = Math.min(texto.length, inicio + busca.length);
    trechos.push({ texto: texto.slice(inicio, fim), marcado: true });
    ate = fim;
  }
  if (ate < texto.length || trechos.length === 0) trechos.push({ texto: texto.slice(ate), marcado: false });
  return trechos;
}
