// Divisão de falas: textos, tempo interpolado, palavras cortadas e recusa dos cortes impossíveis.
import { describe, expect, it } from 'vitest';
import type { Palavra } from '../../comum/tipos';
import { fala } from './documentoDeTeste';
import { dividirFala } from './dividirFala';

const palavras: Palavra[] = [
  { t: 'Bom', inicio: 0, fim: 0.5, confianca: 0.9 },
  { t: 'dia', inicio: 0.6, fim: 1 },
  { t: 'a', inicio: 1.5, fim: 1.6 },
  { t: 'todos', inicio: 1.7, fim: 2.5, confianca: 0.8 },
];
const comPalavras = fala('s1', 'Bom dia a todos', { inicio: 0, fim: 4, palavras, conferido: true, falanteId: 'f2' });

describe('dividirFala', () => {
  it.each([
    ['cursor no início', 'Bom dia', 0],
    ['cursor no fim', 'Bom dia', 7],
    ['cursor além do fim', 'Bom dia', 9],
    ['cursor negativo', 'Bom dia', -1],
    ['cursor fracionário', 'Bom dia', 2.5],
    ['só espaços antes', '  \u00a0Bom dia', 3],
    ['só espaços depois', 'Bom dia \u2028\t', 8],
  ])('recusa %s', (_nome, texto, cursor) => {
    expect(dividirFala(fala('s1', texto), cursor, 'n')).toBeNull();
  });

  it('interpola pelo caractere quando não há palavras', () => {
    const resultado = dividirFala(fala('s1', 'Bom dia a todos', { inicio: 0, fim: 4, conferido: true }), 8, 'novo');
    expect(resultado).not.toBeNull();
    const [a, b] = resultado!;
    expect(a).toEqual({ id: 's1', falanteId: 'f1', inicio: 0, fim: (4 * 8) / 15, texto: 'Bom dia', conferido: false });
    expect(b).toEqual({ id: 'novo', falanteId: 'f1', inicio: (4 * 8) / 15, fim: 4, texto: 'a todos', conferido: false });
  });

  it.each([
    ['entre palavras, no início da seguinte', 8, 1.5],
    ['logo após uma palavra, antes do espaço', 7, 1.5],
  ])('com cursor %s o corte é o início da próxima palavra', (_nome, cursor, tempo) => {
    const [a, b] = dividirFala(comPalavras, cursor, 'n')!;
    expect([a.texto, b.texto]).toEqual(['Bom dia', 'a todos']);
    expect([a.fim, b.inicio]).toEqual([tempo, tempo]);
    expect(a.palavras).toEqual(palavras.slice(0, 2));
    expect(b.palavras).toEqual(palavras.slice(2));
    expect(a.palavras![0]).toBe(palavras[0]);
    expect([a.falanteId, b.falanteId]).toEqual(['f2', 'f2']);
  });

  it('corta a palavra que contém o cursor e as duas partes se encontram no ponto interpolado', () => {
    const [a, b] = dividirFala(comPalavras, 12, 'n')!;
    const t = 1.7 + (0.8 * 2) / 5;
    expect([a.texto, b.texto]).toEqual(['Bom dia a to', 'dos']);
    expect([a.fim, b.inicio]).toEqual([t, t]);
    expect(a.palavras!.at(-1)).toEqual({ t: 'to', inicio: 1.7, fim: t, confianca: 0.8 });
    expect(b.palavras).toEqual([{ t: 'dos', inicio: t, fim: 2.5, confianca: 0.8 }]);
  });

  it.each([
    ['quantidade diferente', palavras.slice(0, 3)],
    ['uma palavra escrita de outro jeito', [...palavras.slice(0, 3), { t: 'todos,', inicio: 1.7, fim: 2.5 }]],
    ['lista vazia', []],
  ])('volta à interpolação por caractere com palavras que não batem (%s)', (_nome, lista) => {
    const [a, b] = dividirFala({ ...comPalavras, palavras: lista }, 8, 'n')!;
    expect(a.fim).toBeCloseTo(2.1333, 4);
    expect(a).not.toHaveProperty('palavras');
    expect(b).not.toHaveProperty('palavras');
  });

  it('nunca deixa o tempo de corte sair do intervalo da fala', () => {
    const fora = palavras.map((p) => ({ ...p, inicio: p.inicio + 50, fim: p.fim + 50 }));
    const [a] = dividirFala({ ...comPalavras, palavras: fora }, 8, 'n')!;
    expect(a.fim).toBe(4);
    const antes = palavras.map((p) => ({ ...p, inicio: -9, fim: -8 }));
    const [c] = dividirFala({ ...comPalavras, inicio: 1, palavras: antes }, 8, 'n')!;
    expect(c.fim).toBe(1);
  });

  it('conta posições em unidades UTF-16', () => {
    const [a, b] = dividirFala(fala('s1', '😀 olá', { inicio: 0, fim: 6 }), 3, 'n')!;
    expect([a.texto, b.texto, a.fim]).toEqual(['😀', 'olá', 3]);
  });
});
