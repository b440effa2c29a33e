// Realinha os tempos das palavras de uma fala depois de uma correção do texto, por diferença de tokens.
import type { Palavra } from '../../comum/tipos';

// \S+ do JavaScript separa pelos mesmos espaços e quebras de linha do Unicode que trim() e a divisão de falas.
function tokenizar(texto: string): string[] {
  return texto.match(/\S+/g) ?? [];
}

// Só se realinha o que bate token a token com o texto antigo e tem tempos numéricos; o resto fica com a regra antiga.
function usaveis(palavras: Palavra[], tokens: string[]): boolean {
  if (palavras.length === 0 || palavras.length !== tokens.length) return false;
  for (let i = 0; i < tokens.length; i++) {
    const p = palavras[i]!;
    if (p.t !== tokens[i] || !Number.isFinite(p.inicio) || !Number.isFinite(p.fim)) return false;
  }
  return true;
}

// Acima disso (uma colagem enorme no meio de uma fala longa) o miolo é tratado como trocado por inteiro, sem
// tabela: a tecla comum mexe em um ou dois tokens e nunca chega perto.
const MAX_CELULAS = 1_000_000;

// Pares (antigo, novo) de tokens iguais em ordem, pela maior subsequência comum; `a` e `b` já sem prefixo e
// sufixo comuns. Devolve para cada token novo o índice do antigo que ele mantém, ou -1.
function casar(a: string[], b: string[]): Int32Array {
  const n = a.length;
  const m = b.length;
  const par = new Int32Array(m).fill(-1);
  if (n === 0 || m === 0 || n * m > MAX_CELULAS) return par;
  // comum[i][j]: tamanho da maior subsequência comum de a[i..] e b[j..]; min(n, m) ≤ 1.000 cabe em 16 bits.
  const largura = m + 1;
  const comum = new Uint16Array((n + 1) * largura);
  for (let i = n - 1; i >= 0; i--) {
    for (let j = m - 1; j >= 0; j--) {
      comum[i * largura + j] =
        a[i] === b[j]
          ? comum[(i + 1) * largura + j + 1]! + 1
          : Math.max(comum[(i + 1) * largura + j]!, comum[i * largura + j + 1]!);
    }
  }
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (a[i] === b[j]) {
      par[j] = i;
      i++;
      j++;
    } else if (comum[(i + 1) * largura + j]! >= comum[i * largura + j + 1]!) i++;
    else j++;
  }
  return par;
}

/**
 * As palavras da fala depois de `textoAntigo` virar `textoNovo`: as mantidas são os mesmos objetos (tempos e
 * confiança intactos); cada trecho trocado ou inserido recebe, proporcionalmente ao tamanho dos tokens, o
 * intervalo das palavras que substituiu ou, numa inserção pura, o vão entre as vizinhas (ou o início e o fim da
 * fala), e fica sem confiança: palavra corrigida é palavra conferida. As removidas saem.
 * `undefined` quando as palavras antigas não bastam (vazias, desalinhadas do texto ou sem tempos numéricos).
 * Sem mudança de tokens (só espaços), a própria lista antiga; texto novo sem tokens, lista vazia.
 */
export function realinharPalavras(
  textoAntigo: string,
  palavrasAntigas: Palavra[],
  textoNovo: string,
  inicio: number,
  fim: number,
): Palavra[] | undefined {
  const antigos = tokenizar(textoAntigo);
  if (!Array.isArray(palavrasAntigas) || !usaveis(palavrasAntigas, antigos)) return undefined;
  const novos = tokenizar(textoNovo);

  // Só o miolo que mudou passa pela diferença: numa tecla, prefixo e sufixo comuns cobrem quase tudo.
  let prefixo = 0;
  const menor = Math.min(antigos.length, novos.length);
  while (prefixo < menor && antigos[prefixo] === novos[prefixo]) prefixo++;
  let sufixo = 0;
  while (
    sufixo < menor - prefixo &&
    antigos[antigos.length - 1 - sufixo] === novos[novos.length - 1 - sufixo]
  ) {
    sufixo++;
  }
  if (prefixo + sufixo === antigos.length && antigos.length === novos.length) return palavrasAntigas;

  const fimAntigo = antigos.length - sufixo;
  const fimNovo = novos.length - sufixo;
  const par = casar(antigos.slice(prefixo, fimAntigo), novos.slice(prefixo, fimNovo));

  const resultado: Palavra[] = palavrasAntigas.slice(0, prefixo);
  let antigo = prefixo; // próxima palavra antiga ainda não mantida nem descartada
  let j = prefixo;
  while (j < fimNovo) {
    const k = par[j - prefixo]!;
    if (k >= 0) {
      resultado.push(palavrasAntigas[prefixo + k]!);
      antigo = prefixo + k + 1;
      j++;
      continue;
    }
    // Um trecho de tokens novos sem par, entre a palavra mantida anterior e a próxima mantida.
    let fimTrecho = j;
    while (fimTrecho < fimNovo && par[fimTrecho - prefixo]! < 0) fimTrecho++;
    const proximoAntigo = fimTrecho < fimNovo ? prefixo + par[fimTrecho - prefixo]! : fimAntigo;
    const anterior = resultado[resultado.length - 1];
    const seguinte = palavrasAntigas[proximoAntigo];
    const piso = anterior ? anterior.fim : inicio;
    const teto = Math.max(piso, seguinte ? seguinte.inicio : fim);
    // Com palavras substituídas, o trecho ocupa o tempo delas; numa inserção pura, o vão entre as vizinhas.
    let de = piso;
    let ate = teto;
    if (proximoAntigo > antigo) {
      de = Math.min(Math.max(palavrasAntigas[antigo]!.inicio, piso), teto);
      ate = Math.min(Math.max(palavrasAntigas[proximoAntigo - 1]!.fim, de), teto);
    }
    let total = 0;
    for (let x = j; x < fimTrecho; x++) total += novos[x]!.length;
    let acumulado = 0;
    for (let x = j; x < fimTrecho; x++) {
      const t = novos[x]!;
      const palavraInicio = de + ((ate - de) * acumulado) / total;
      acumulado += t.length;
      resultado.push({ t, inicio: palavraInicio, fim: de + ((ate - de) * acumulado) / total });
    }
    antigo = proximoAntigo;
    j = fimTrecho;
  }
  for (let x = fimAntigo; x < antigos.length; x++) resultado.push(palavrasAntigas[x]!);
  return resultado;
}
