// O começo de um documento a partir do começo do texto da resposta de AbrirDocumento: o cabeçalho e as
// primeiras falas completas, para mostrar enquanto o resto chega. Qualquer coisa fora do esperado dá null.
import type { Documento, Segmento } from '../comum/tipos';

const INICIO = '{"ok":true,"valor":{"documento":';
const MARCA_FALAS = '"segmentos":[';

// Fim (exclusivo) do objeto JSON que começa em `de`, ou -1 se ele não termina dentro do texto.
function fimDoObjeto(texto: string, de: number): number {
  let profundidade = 0;
  for (let i = de; i < texto.length; i++) {
    const c = texto.charCodeAt(i);
    if (c === 0x22) {
      // Dentro de um texto só interessa onde ele termina.
      for (i++; i < texto.length; i++) {
        const d = texto.charCodeAt(i);
        if (d === 0x5c) i++;
        else if (d === 0x22) break;
      }
    } else if (c === 0x7b || c === 0x5b) {
      profundidade++;
    } else if (c === 0x7d || c === 0x5d) {
      profundidade--;
      if (profundidade === 0) return i + 1;
    }
  }
  return -1;
}

function pularEspacos(texto: string, de: number): number {
  let i = de;
  while (i < texto.length && ' \n\r\t'.includes(texto[i]!)) i++;
  return i;
}

/** O documento com até `maximo` falas, ou null quando o começo não tem o cabeçalho inteiro. */
export function previaDoInicio(texto: string, maximo: number): Documento | null {
  if (!texto.startsWith(INICIO)) return null;
  // Num texto JSON as aspas de dentro de um texto vêm escapadas: a marca só aparece como chave.
  const marca = texto.indexOf(MARCA_FALAS, INICIO.length);
  if (marca < 0) return null;
  let documento: Documento;
  try {
    documento = JSON.parse(`${texto.slice(INICIO.length, marca)}"segmentos":[]}`) as Documento;
  } catch {
    return null;
  }
  if (typeof documento !== 'object' || documento === null || typeof documento.id !== 'string') return null;
  const falas: Segmento[] = [];
  let i = marca + MARCA_FALAS.length;
  while (falas.length < maximo) {
    i = pularEspacos(texto, i);
    if (texto[i] === ',') i = pularEspacos(texto, i + 1);
    if (texto[i] !== '{') break;
    const fim = fimDoObjeto(texto, i);
    if (fim < 0) break;
    try {
      falas.push(JSON.parse(texto.slice(i, fim)) as Segmento);
    } catch {
      break;
    }
    i = fim;
  }
  return { ...documento, segmentos: falas };
}
