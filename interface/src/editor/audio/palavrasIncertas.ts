// Palavras incertas (confiança abaixo do limite) com a posição delas no texto, e a próxima ou anterior a partir do cursor.
import type { Palavra, Segmento } from '../../comum/tipos';
import { somaPorFala } from '../modelo/falasMudadas';

export interface PalavraNoTexto {
  indice: number;
  inicio: number;
  fim: number;
  palavra: Palavra;
}

// Cada token do texto com a sua palavra, quando as palavras batem com o texto token a token; senão, nenhuma.
export function palavrasNoTexto(fala: Segmento): PalavraNoTexto[] {
  const palavras = fala.palavras;
  if (!palavras || palavras.length === 0) return [];
  const saida: PalavraNoTexto[] = [];
  const token = /\S+/g;
  let m: RegExpExecArray | null;
  while ((m = token.exec(fala.texto)) !== null) {
    const palavra = palavras[saida.length];
    if (!palavra || palavra.t !== m[0]) return [];
    saida.push({ indice: saida.length, inicio: m.index, fim: m.index + m[0].length, palavra });
  }
  return saida.length === palavras.length ? saida : [];
}

export function incerta(palavra: Palavra, limiar: number): boolean {
  return typeof palavra.confianca === 'number' && palavra.confianca < limiar;
}

const cache = new WeakMap<Segmento, PalavraNoTexto[]>();
function noTextoGuardadas(fala: Segmento): PalavraNoTexto[] {
  let lista = cache.get(fala);
  if (!lista) cache.set(fala, (lista = palavrasNoTexto(fala)));
  return lista;
}

export function incertasDaFala(fala: Segmento, limiar: number): PalavraNoTexto[] {
  if (!fala.palavras) return [];
  return noTextoGuardadas(fala).filter((p) => incerta(p.palavra, limiar));
}

function incertasNaFala(fala: Segmento, limiar: number): number {
  let n = 0;
  if (fala.palavras) for (const p of fala.palavras) if (incerta(p, limiar)) n++;
  return n;
}

// A última contagem fica guardada: numa tecla só as falas trocadas são contadas de novo.
export const contarIncertas: (falas: readonly Segmento[], limiar: number) => number = somaPorFala(incertasNaFala);

export interface AlvoIncerta {
  falaIndice: number;
  palavra: PalavraNoTexto;
}

/**
 * A próxima (passo 1) ou anterior (-1) palavra incerta a partir da posição `cursor` no texto da fala `falaIndice`,
 * dando a volta na lista. A palavra que começa no cursor conta como a atual: F8 passa para a seguinte.
 */
export function proximaIncerta(
  falas: readonly Segmento[],
  falaIndice: number,
  cursor: number,
  passo: 1 | -1,
  limiar: number,
): AlvoIncerta | null {
  const n = falas.length;
  if (n === 0) return null;
  const inicio = Math.min(Math.max(falaIndice, 0), n - 1);
  for (let volta = 0; volta <= n; volta++) {
    const i = (((inicio + passo * volta) % n) + n) % n;
    const incertas = incertasDaFala(falas[i]!, limiar);
    const candidatas = passo === 1 ? incertas : [...incertas].reverse();
    for (const p of candidatas) {
      if (volta === 0 && (passo === 1 ? p.inicio <= cursor : p.inicio >= cursor)) continue;
      return { falaIndice: i, palavra: p };
    }
    // Na volta completa, a própria fala vale de novo do começo (ou do fim).
    if (volta === n && incertas.length > 0) return { falaIndice: i, palavra: candidatas[0]! };
  }
  return null;
}

/** A palavra sob o tempo `segundos` (a última que começou), por busca binária; -1 se nenhuma. */
export function palavraEm(palavras: readonly Palavra[], segundos: number): number {
  let baixo = 0;
  let alto = palavras.length - 1;
  let achada = -1;
  while (baixo <= alto) {
    const meio = (baixo + alto) >> 1;
    if (palavras[meio]!.inicio <= segundos) {
      achada = meio;
      baixo = meio + 1;
    } else alto = meio - 1;
  }
  return achada >= 0 && segundos <= palavras[achada]!.fim ? achada : -1;
}
