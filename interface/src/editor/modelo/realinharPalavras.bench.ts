// Custo do realinhamento numa tecla. Rodar: npx vitest bench --run src/editor/modelo
// Imprime operações por segundo e tempos em ms; nada aqui é verificado contra um limite.
import { bench, describe } from 'vitest';
import type { Palavra } from '../../comum/tipos';
import { realinharPalavras } from './realinharPalavras';

// Uma fala de `n` palavras com tempos, como o motor a entrega.
function falaCom(n: number): { texto: string; palavras: Palavra[] } {
  const palavras: Palavra[] = [];
  for (let i = 0; i < n; i++) palavras.push({ t: `palavra${i % 37}`, inicio: i * 0.4, fim: i * 0.4 + 0.35, confianca: 0.8 });
  return { texto: palavras.map((p) => p.t).join(' '), palavras };
}

for (const n of [12, 300, 3000]) {
  const { texto, palavras } = falaCom(n);
  const fim = n * 0.4;
  const meio = texto.indexOf(' ', Math.floor(texto.length / 2));
  // Uma letra digitada no meio de uma palavra do meio da fala, e a fala inteira trocada por outra.
  const umaLetra = `${texto.slice(0, meio)}x${texto.slice(meio)}`;
  const outra = texto.replaceAll('palavra', 'termo');
  describe(`fala de ${n} palavras`, () => {
    bench('uma tecla no meio', () => {
      realinharPalavras(texto, palavras, umaLetra, 0, fim);
    });
    bench('espaço no fim (nenhum token muda)', () => {
      realinharPalavras(texto, palavras, `${texto} `, 0, fim);
    });
    bench('todas as palavras trocadas (colagem)', () => {
      realinharPalavras(texto, palavras, outra, 0, fim);
    });
  });
}
