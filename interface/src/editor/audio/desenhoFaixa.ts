// Desenho de um quadro da faixa de ondas num canvas: onda, limites das falas, cursor de reprodução.
import type { Picos } from './picos';

export interface LimiteFala {
  inicio: number;
  fim: number;
  /** Cor do falante: uma cor CSS ou var(--nome), como corFalante devolve. */
  cor: string;
}

export interface CoresFaixa {
  fundo: string;
  onda: string;
  centro: string;
  cursor: string;
}

export interface Quadro {
  /** Tamanho do canvas em pixels do aparelho. */
  largura: number;
  altura: number;
  /** Pixels do aparelho por pixel CSS. */
  escala: number;
  inicioS: number;
  segundosVisiveis: number;
  tempoAtual: number;
}

// O que o desenho usa do contexto 2D: poucas chamadas, para que o teste e a medida troquem o canvas.
export type Pincel = Pick<CanvasRenderingContext2D, 'fillStyle' | 'globalAlpha' | 'fillRect' | 'clearRect'>;

/** O trecho mostrado: o cursor no meio, sem passar do começo nem do fim da gravação. */
export function inicioDaJanela(tempoAtual: number, segundosVisiveis: number, duracao: number): number {
  const limite = Math.max(0, duracao - segundosVisiveis);
  const inicio = (Number.isFinite(tempoAtual) ? tempoAtual : 0) - segundosVisiveis / 2;
  return Math.min(Math.max(inicio, 0), limite);
}

// Níveis de resumo (cada um junta 4 baldes do anterior): uma coluna lê no máximo uns poucos baldes de um
// nível, com a gravação inteira na tela ou poucos segundos. Feitos uma vez por conjunto de picos, e só até o nível
// que o zoom pede: de perto, nenhum.
interface Nivel {
  minimos: Int8Array;
  maximos: Int8Array;
}
const FATOR = 4;
const niveisGuardados = new WeakMap<Picos, Nivel[]>();

function nivelDe(picos: Picos, desejado: number): { nivel: Nivel; indice: number } {
  let niveis = niveisGuardados.get(picos);
  if (!niveis) {
    niveis = [{ minimos: picos.minimos, maximos: picos.maximos }];
    niveisGuardados.set(picos, niveis);
  }
  while (niveis.length <= desejado && niveis[niveis.length - 1]!.minimos.length > 1) {
    const anterior = niveis[niveis.length - 1]!;
    const n = Math.ceil(anterior.minimos.length / FATOR);
    const minimos = new Int8Array(n);
    const maximos = new Int8Array(n);
    for (let i = 0; i < n; i++) {
      let menor = 127;
      let maior = -127;
      const fim = Math.min(anterior.minimos.length, (i + 1) * FATOR);
      for (let j = i * FATOR; j < fim; j++) {
        if (anterior.minimos[j]! < menor) menor = anterior.minimos[j]!;
        if (anterior.maximos[j]! > maior) maior = anterior.maximos[j]!;
      }
      minimos[i] = menor;
      maximos[i] = maior;
    }
    niveis.push({ minimos, maximos });
  }
  const indice = Math.min(desejado, niveis.length - 1);
  return { nivel: niveis[indice]!, indice };
}

function desenharOnda(pincel: Pincel, picos: Picos, q: Quadro, cor: string): void {
  const baldesPorColuna = (q.segundosVisiveis * picos.porSegundo) / q.largura;
  // Um nível abaixo do que caberia: cada coluna lê de 4 a 16 baldes, e um pico cai no máximo um quarto de coluna
  // fora do lugar.
  let desejado = 0;
  while (FATOR ** (desejado + 2) <= baldesPorColuna) desejado++;
  const { nivel, indice } = nivelDe(picos, desejado);
  const { minimos, maximos } = nivel;
  const tamanho = FATOR ** indice;
  const meio = q.altura / 2;
  const amplitude = (q.altura / 2 - q.escala) / 127;
  pincel.fillStyle = cor;
  for (let x = 0; x < q.largura; x++) {
    const de = Math.floor(((q.inicioS + (x * q.segundosVisiveis) / q.largura) * picos.porSegundo) / tamanho);
    if (de < 0) continue;
    if (de >= minimos.length) break;
    const ate = Math.min(
      minimos.length,
      Math.max(de + 1, Math.floor(((q.inicioS + ((x + 1) * q.segundosVisiveis) / q.largura) * picos.porSegundo) / tamanho)),
    );
    let menor = 127;
    let maior = -127;
    for (let i = de; i < ate; i++) {
      if (minimos[i]! < menor) menor = minimos[i]!;
      if (maximos[i]! > maior) maior = maximos[i]!;
    }
    const topo = Math.floor(meio - maior * amplitude);
    pincel.fillRect(x, topo, 1, Math.max(1, Math.ceil(meio - menor * amplitude) - topo));
  }
}

/**
 * Um quadro inteiro. `limites` em ordem qualquer (são só percorridos); `resolverCor` traduz a cor de cada
 * falante para o canvas, que não entende var(--...).
 */
export function desenharFaixa(
  pincel: Pincel,
  picos: Picos | null,
  limites: readonly LimiteFala[],
  q: Quadro,
  cores: CoresFaixa,
  resolverCor: (cor: string) => string,
): void {
  pincel.globalAlpha = 1;
  pincel.clearRect(0, 0, q.largura, q.altura);
  pincel.fillStyle = cores.fundo;
  pincel.fillRect(0, 0, q.largura, q.altura);
  if (!(q.segundosVisiveis > 0) || q.largura <= 0) return;
  const pixelsPorSegundo = q.largura / q.segundosVisiveis;
  const xDe = (t: number) => Math.round((t - q.inicioS) * pixelsPorSegundo);
  const fimJanela = q.inicioS + q.segundosVisiveis;

  // As falas por baixo da onda: uma faixa clara do falante na altura toda e a linha do começo de cada fala.
  // Com a gravação inteira na tela, várias falas caem no mesmo pixel: só a primeira de cada pixel é pintada, e o
  // número de retângulos fica preso à largura, não ao número de falas.
  const barra = Math.max(2, Math.round(3 * q.escala));
  const linha = Math.max(1, Math.round(q.escala));
  let ultimoPixel = -1;
  for (const limite of limites) {
    if (limite.fim < q.inicioS || limite.inicio > fimJanela) continue;
    const de = Math.max(0, xDe(limite.inicio));
    if (de >= q.largura) continue;
    const ate = Math.min(q.largura, Math.max(de + 1, xDe(limite.fim)));
    if (ate - de <= linha && de === ultimoPixel) continue;
    ultimoPixel = de;
    pincel.fillStyle = resolverCor(limite.cor);
    pincel.globalAlpha = 0.12;
    pincel.fillRect(de, 0, ate - de, q.altura);
    pincel.globalAlpha = 1;
    pincel.fillRect(de, q.altura - barra, ate - de, barra);
    if (limite.inicio >= q.inicioS) pincel.fillRect(de, 0, linha, q.altura);
  }

  pincel.fillStyle = cores.centro;
  pincel.fillRect(0, Math.floor(q.altura / 2), q.largura, Math.max(1, Math.round(q.escala)));
  if (picos) desenharOnda(pincel, picos, q, cores.onda);

  const cursor = xDe(q.tempoAtual);
  if (cursor >= 0 && cursor <= q.largura) {
    const espessura = Math.max(2, Math.round(2 * q.escala));
    pincel.fillStyle = cores.cursor;
    pincel.fillRect(cursor - Math.floor(espessura / 2), 0, espessura, q.altura);
  }
}
