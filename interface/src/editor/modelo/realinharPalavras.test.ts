// Realinhamento das palavras depois de uma correção: casos em tabela, do texto antigo ao novo.
import { describe, expect, it } from 'vitest';
import type { Palavra } from '../../comum/tipos';
import { realinharPalavras } from './realinharPalavras';

// "Bom dia a todos" de 10 a 14 s, com pausas entre as palavras e confiança em cada uma.
const ANTIGO = 'Bom dia a todos';
const ANTIGAS: Palavra[] = [
  { t: 'Bom', inicio: 10, fim: 10.5, confianca: 0.9 },
  { t: 'dia', inicio: 10.6, fim: 11, confianca: 0.3 },
  { t: 'a', inicio: 11.5, fim: 11.6, confianca: 0.8 },
  { t: 'todos', inicio: 12, fim: 13, confianca: 0.7 },
];
const [BOM, DIA, A, TODOS] = ANTIGAS as [Palavra, Palavra, Palavra, Palavra];

// Palavra sem confiança com tempos dados; os números comparados com folga de ponto flutuante.
const nova = (t: string, inicio: number, fim: number): Palavra => ({ t, inicio, fim });

describe('realinharPalavras', () => {
  it.each<[string, string, Palavra[]]>([
    ['insere no meio: vão entre as vizinhas', 'Bom dia a todos vocês', [BOM, DIA, A, TODOS, nova('vocês', 13, 14)]],
    ['insere entre duas palavras', 'Bom dia, dia a todos', [BOM, nova('dia,', 10.5, 10.6), DIA, A, TODOS]],
    ['insere no começo: do início da fala à primeira', 'Ah Bom dia a todos', [nova('Ah', 10, 10), BOM, DIA, A, TODOS]],
    ['remove uma palavra', 'Bom dia todos', [BOM, DIA, TODOS]],
    ['remove todas', '   ', []],
    ['troca uma palavra: fica com o tempo dela', 'Bom dia a todas', [BOM, DIA, A, nova('todas', 12, 13)]],
    ['insere antes da última', 'Bom dia a vocês todos', [BOM, DIA, A, nova('vocês', 11.6, 12), TODOS]],
    ['troca uma por duas, proporcional ao tamanho', 'Bom dia a to dos', [BOM, DIA, A, nova('to', 12, 12.4), nova('dos', 12.4, 13)]],
    ['troca duas por uma', 'Bom diaa todos', [BOM, nova('diaa', 10.6, 11.6), TODOS]],
    ['pontuação muda o token, que fica com o tempo e perde a confiança', 'Bom dia, a todos.', [
      BOM,
      nova('dia,', 10.6, 11),
      A,
      nova('todos.', 12, 13),
    ]],
    ['só espaços: a mesma lista', 'Bom  dia\na todos ', ANTIGAS],
  ])('%s', (_caso, textoNovo, esperado) => {
    const r = realinharPalavras(ANTIGO, ANTIGAS, textoNovo, 10, 14);
    expect(r).toHaveLength(esperado.length);
    r!.forEach((p, i) => {
      const e = esperado[i]!;
      if (ANTIGAS.includes(e)) expect(p).toBe(e);
      else {
        expect(p.t).toBe(e.t);
        expect(p.inicio).toBeCloseTo(e.inicio, 9);
        expect(p.fim).toBeCloseTo(e.fim, 9);
        expect(p).not.toHaveProperty('confianca');
      }
    });
  });

  it('devolve a lista antiga quando nenhum token muda, e reparte o trecho trocado pelo tamanho', () => {
    expect(realinharPalavras(ANTIGO, ANTIGAS, `${ANTIGO} `, 10, 14)).toBe(ANTIGAS);
    // "dia a" (10,6–11,6 s) vira "d" e "ias": 1 e 3 caracteres de 4.
    const r = realinharPalavras(ANTIGO, ANTIGAS, 'Bom d ias todos', 10, 14)!;
    expect(r.map((p) => [p.t, p.inicio, p.fim])).toEqual([
      ['Bom', 10, 10.5],
      ['d', 10.6, expect.closeTo(10.85, 9)],
      ['ias', expect.closeTo(10.85, 9), expect.closeTo(11.6, 9)],
      ['todos', 12, 13],
    ]);
  });

  it('com palavras repetidas, mantém as que continuam e tira a que saiu', () => {
    const antigas: Palavra[] = [
      { t: 'não', inicio: 0, fim: 0.3 },
      { t: 'não', inicio: 0.4, fim: 0.7 },
      { t: 'sei', inicio: 0.8, fim: 1 },
      { t: 'não', inicio: 1.2, fim: 1.5 },
    ];
    const r = realinharPalavras('não não sei não', antigas, 'não sei não', 0, 2)!;
    expect(r).toHaveLength(3);
    expect(r[0]!.t).toBe('não');
    expect(r[1]).toBe(antigas[2]);
    expect(r[2]).toBe(antigas[3]);
    // Repetir a palavra do meio insere uma cópia nova sem mexer nas outras.
    const repetida = realinharPalavras('não não sei não', antigas, 'não não sei sei não', 0, 2)!;
    expect(repetida.filter((p) => antigas.includes(p))).toHaveLength(4);
    expect(repetida.map((p) => p.t)).toEqual(['não', 'não', 'sei', 'sei', 'não']);
  });

  it('com todas as palavras trocadas, reparte o tempo delas pelas novas, em ordem e sem confiança', () => {
    const r = realinharPalavras(ANTIGO, ANTIGAS, 'Boa tarde senhoras', 10, 14)!;
    expect(r.map((p) => p.t)).toEqual(['Boa', 'tarde', 'senhoras']);
    expect(r[0]!.inicio).toBe(10);
    expect(r[2]!.fim).toBe(13);
    for (let i = 0; i < r.length; i++) {
      expect(r[i]!.fim).toBeGreaterThanOrEqual(r[i]!.inicio);
      if (i > 0) expect(r[i]!.inicio).toBeCloseTo(r[i - 1]!.fim, 9);
      expect(r[i]).not.toHaveProperty('confianca');
    }
  });

  it.each<[string, string, Palavra[]]>([
    ['sem palavras', ANTIGO, []],
    ['menos palavras que tokens', ANTIGO, ANTIGAS.slice(1)],
    ['palavra escrita diferente do texto', 'Bom dia a todos', [BOM, DIA, A, { ...TODOS, t: 'todos,' }]],
    ['tempo que não é número', ANTIGO, [BOM, DIA, { ...A, inicio: Number.NaN }, TODOS]],
    ['tempo infinito', ANTIGO, [BOM, DIA, A, { ...TODOS, fim: Number.POSITIVE_INFINITY }]],
  ])('sem tempos usáveis (%s): undefined', (_caso, textoAntigo, palavras) => {
    expect(realinharPalavras(textoAntigo, palavras, 'Bom dia a todas', 10, 14)).toBeUndefined();
  });

  it('vizinhas fora de ordem não geram tempo ao contrário', () => {
    const tortas: Palavra[] = [
      { t: 'a', inicio: 5, fim: 6 },
      { t: 'b', inicio: 2, fim: 3 },
    ];
    const [, inserida] = realinharPalavras('a b', tortas, 'a x b', 0, 10)!;
    expect(inserida!.inicio).toBe(6);
    expect(inserida!.fim).toBe(6);
  });
});
