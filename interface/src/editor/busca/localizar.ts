// Regras de localizar e substituir: diferenciar maiúsculas, palavras inteiras, ocorrências sem sobreposição.

// No português a caixa-baixa não depende do idioma (só turco, azeri e lituano têm regras próprias):
// toLowerCase dá o mesmo texto que toLocaleLowerCase('pt-BR'), sem passar pelas tabelas de idioma.
export function minusculas(texto: string): string {
  return texto.toLowerCase();
}

export interface OpcoesBusca {
  diferenciarMaiusculas: boolean;
  palavrasInteiras: boolean;
}

export const OPCOES_PADRAO: OpcoesBusca = { diferenciarMaiusculas: false, palavrasInteiras: false };

export function opcoesPadrao(opcoes: OpcoesBusca): boolean {
  return !opcoes.diferenciarMaiusculas && !opcoes.palavrasInteiras;
}

const LETRA_OU_DIGITO = /[\p{L}\p{N}\p{M}_]/u;

function letraEm(texto: string, i: number): boolean {
  if (i < 0 || i >= texto.length) return false;
  // Um par substituto conta como um caractere: olha o ponto de código inteiro.
  const unidade = texto.charCodeAt(i);
  const inicio = unidade >= 0xdc00 && unidade <= 0xdfff && i > 0 ? i - 1 : i;
  const ponto = texto.codePointAt(inicio);
  return ponto !== undefined && LETRA_OU_DIGITO.test(String.fromCodePoint(ponto));
}

/**
 * Inícios das ocorrências de `busca` em `texto`, da esquerda para a direita e sem sobreposição.
 * `palheiro` é o texto já em caixa-baixa quando as maiúsculas não contam (a busca o guarda pronto).
 */
export function localizar(texto: string, busca: string, opcoes: OpcoesBusca, palheiro?: string): number[] {
  if (busca === '') return [];
  const agulha = opcoes.diferenciarMaiusculas ? busca : minusculas(busca);
  const onde = opcoes.diferenciarMaiusculas ? texto : (palheiro ?? minusculas(texto));
  const achados: number[] = [];
  let i = onde.indexOf(agulha);
  while (i !== -1) {
    const fim = i + agulha.length;
    if (opcoes.palavrasInteiras && (letraEm(onde, i - 1) || letraEm(onde, fim))) {
      i = onde.indexOf(agulha, i + 1);
      continue;
    }
    achados.push(i);
    i = onde.indexOf(agulha, fim);
  }
  return achados;
}

/** O texto com as ocorrências dadas (inícios de `localizar`) trocadas por `substituto`. */
export function substituirEm(texto: string, inicios: readonly number[], tamanho: number, substituto: string): string {
  if (inicios.length === 0) return texto;
  let saida = '';
  let ate = 0;
  for (const inicio of inicios) {
    saida += texto.slice(ate, inicio) + substituto;
    ate = inicio + tamanho;
  }
  return saida + texto.slice(ate);
}
