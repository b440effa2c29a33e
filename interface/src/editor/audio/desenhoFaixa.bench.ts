// Custo de um quadro da faixa de ondas com os picos de 2 horas e 20.000 falas. Rodar: npx vitest bench --run src/editor/audio
// Imprime operações por segundo e tempos em ms; nada aqui é verificado contra um limite. O pincel não pinta:
// mede o trabalho do script (escolha do nível, colunas, falas), não a rasterização do navegador.
import { bench, describe } from 'vitest';
import { desenharFaixa, type LimiteFala, type Pincel, type Quadro } from './desenhoFaixa';
import type { Picos } from './picos';

const SEGUNDOS = 2 * 3600;
const baldes = SEGUNDOS * 200;
const picos: Picos = { porSegundo: 200, minimos: new Int8Array(baldes), maximos: new Int8Array(baldes) };
for (let i = 0; i < baldes; i++) {
  const a = Math.round(100 * Math.abs(Math.sin(i / 900)) * ((i * 7919) % 13) / 13);
  picos.minimos[i] = -a;
  picos.maximos[i] = a;
}
const limites: LimiteFala[] = [];
for (let i = 0; i < 20_000; i++) limites.push({ inicio: i * 0.36, fim: i * 0.36 + 0.3, cor: `var(--vbt-voz-${i % 6})` });

let chamadas = 0;
const pincel: Pincel = {
  fillStyle: '',
  globalAlpha: 1,
  clearRect() {},
  fillRect() {
    chamadas++;
  },
};
const cores = { fundo: '#fff', onda: '#5e6f7d', centro: '#d7e0e5', cursor: '#176b64' };
const resolver = (c: string) => c;

// 1200 × 64 px CSS numa tela de densidade 2, como um monitor HiDPI.
function quadro(segundosVisiveis: number, tempoAtual: number): Quadro {
  return { largura: 2400, altura: 128, escala: 2, inicioS: Math.max(0, tempoAtual - segundosVisiveis / 2), segundosVisiveis, tempoAtual };
}

// O primeiro quadro afastado de um conjunto de picos monta os níveis de resumo (uma vez); os seguintes só os leem.
desenharFaixa(pincel, picos, limites, quadro(SEGUNDOS, 3600), cores, resolver);

describe('um quadro da faixa (2 h de picos, 20.000 falas, 2400 px)', () => {
  const antes = chamadas;
  desenharFaixa(pincel, picos, limites, quadro(SEGUNDOS, 3600), cores, resolver);
  console.log(`retângulos num quadro da gravação inteira: ${chamadas - antes}`);
  let t = 0;
  bench('30 s visíveis', () => {
    desenharFaixa(pincel, picos, limites, quadro(30, 600 + (t++ % 5000)), cores, resolver);
  });
  bench('5 min visíveis', () => {
    desenharFaixa(pincel, picos, limites, quadro(300, 600 + (t++ % 5000)), cores, resolver);
  });
  bench('a gravação inteira', () => {
    desenharFaixa(pincel, picos, limites, quadro(SEGUNDOS, 3600), cores, resolver);
  });
  bench('primeiro quadro de uma gravação, de perto (30 s)', () => {
    desenharFaixa(pincel, { ...picos }, limites, quadro(30, 3600), cores, resolver);
  });
  bench('primeiro quadro de uma gravação, inteira (monta os níveis de resumo)', () => {
    desenharFaixa(pincel, { ...picos }, limites, quadro(SEGUNDOS, 3600), cores, resolver);
  });
});
