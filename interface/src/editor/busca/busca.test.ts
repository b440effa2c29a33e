// Busca: caixa-baixa pt-BR, ocorrências sem sobreposição, realce e reaproveitamento entre edições.
import { describe, expect, it, vi } from 'vitest';
import type { Segmento } from '../../comum/tipos';
import { buscarOcorrencias, ocorrenciasNoTexto, prepararBusca, trechosMarcados, type ResultadoBusca } from './busca';
import { fala } from '../modelo/documentoDeTeste';
import { localizar, OPCOES_PADRAO, type OpcoesBusca } from './localizar';

describe('ocorrenciasNoTexto', () => {
  it.each([
    ['vazia não acha nada', 'abc', '', []],
    ['duas na mesma fala', 'o réu e o Réu', 'réu', [2, 10]],
    ['sem sobreposição', 'aaa', 'aa', [0]],
    ['maiúsculas e minúsculas', 'AÇÃO ação', 'Ação', [0, 5]],
    ['acento importa', 'ação acao', 'acao', [5]],
    ['espaços não são aparados', 'a  b', ' ', [1, 2]],
  ])('%s', (_nome, texto, busca, inicios) => {
    expect(ocorrenciasNoTexto(texto, busca)).toEqual(inicios);
  });
});

describe('buscarOcorrencias', () => {
  const todas = (r: ResultadoBusca) => Array.from({ length: r.total }, (_, k) => r.ocorrencia(k));

  it('percorre as falas em ordem e refaz só a fala editada', () => {
    const falas = [fala('a', 'Dia bom'), fala('b', 'sem nada'), fala('c', 'bom dia, bom')];
    const bom = buscarOcorrencias(falas, 'BOM');
    expect(todas(bom)).toEqual([
      { indice: 0, inicio: 4, fim: 7 },
      { indice: 2, inicio: 0, fim: 3 },
      { indice: 2, inicio: 9, fim: 12 },
    ]);
    expect([bom.ocorrencia(-1), bom.ocorrencia(3)]).toEqual([undefined, undefined]);
    const editadas = [falas[0]!, { ...falas[1]!, texto: 'bom' }, falas[2]!];
    expect(todas(buscarOcorrencias(editadas, 'BOM')).map((o) => o?.indice)).toEqual([0, 1, 2, 2]);
    expect(todas(buscarOcorrencias(editadas, 'dia')).map((o) => o?.indice)).toEqual([0, 2]);
  });

  it('ao estender, apagar ou trocar a busca dá o mesmo que uma busca nova', () => {
    const falas = [fala('a', 'Réu e ré'), fala('b', 'rede'), fala('c', 'o réu'), fala('d', 'RÉU réu réu')];
    const sequencia = ['r', 'ré', 'réu', 'ré', 'e', 'é', 'réu ', 'RÉU', 'réu r'];
    for (const busca of sequencia) {
      const digitada = todas(buscarOcorrencias(falas, busca));
      const nova = todas(buscarOcorrencias([...falas], busca));
      expect(digitada, busca).toEqual(nova);
    }
    expect(buscarOcorrencias(falas, 'réu').total).toBe(5);
    expect(buscarOcorrencias(falas, '').total).toBe(0);
  });

  it.each<[string, OpcoesBusca]>([
    ['simples', OPCOES_PADRAO],
    ['palavras inteiras', { diferenciarMaiusculas: false, palavrasInteiras: true }],
    ['maiúsculas', { diferenciarMaiusculas: true, palavrasInteiras: false }],
  ])('com a busca ativa, cada edição recontada dá o mesmo que contar tudo (%s)', (_nome, opcoes) => {
    const busca = 'Réu';
    const esperado = (lista: readonly Segmento[]) =>
      lista.flatMap((f, indice) => localizar(f.texto, busca, opcoes).map((inicio) => ({ indice, inicio, fim: inicio + busca.length })));
    const trocar = (lista: readonly Segmento[], i: number, texto: string) => lista.map((f, k) => (k === i ? { ...f, texto } : f));
    let falas: readonly Segmento[] = [fala('a', 'o Réu'), fala('b', 'nada'), fala('c', 'réu réu'), fala('d', 'réus'), fala('e', 'fim')];
    const edicoes: [number, string][] = [
      [1, 'o réu chegou'],
      [0, 'ninguém'],
      [4, 'Réu Réu Réu'],
      [2, 'réu'],
      [3, 'o réu, os réus'],
      [0, 'réu'],
    ];
    expect(todas(buscarOcorrencias(falas, busca, opcoes))).toEqual(esperado(falas));
    for (const [i, texto] of edicoes) {
      falas = trocar(falas, i, texto);
      const resultado = buscarOcorrencias(falas, busca, opcoes);
      expect(todas(resultado), `${i}: ${texto}`).toEqual(esperado(falas));
      // Cada linha sabe se tem ocorrência (o realce só redesenha as que têm).
      const comOcorrencia = new Set(esperado(falas).map((o) => o.indice));
      expect(falas.map((_, k) => resultado.temNaFala(k)), `${i}: ${texto}`).toEqual(falas.map((_, k) => comOcorrencia.has(k)));
    }
    // Duas falas trocadas de uma vez (desfazer várias teclas) e uma fala a menos.
    falas = trocar(trocar(falas, 1, 'nada'), 4, 'réu');
    expect(todas(buscarOcorrencias(falas, busca, opcoes))).toEqual(esperado(falas));
    falas = falas.slice(1);
    expect(todas(buscarOcorrencias(falas, busca, opcoes))).toEqual(esperado(falas));
  });

  it('num documento grande (contado no texto corrido), digitar, apagar e editar dá o mesmo que contar fala a fala', () => {
    const esperado = (lista: readonly Segmento[], busca: string) =>
      lista.flatMap((f, indice) => localizar(f.texto, busca, OPCOES_PADRAO).map((inicio) => ({ indice, inicio, fim: inicio + busca.length })));
    let falas: readonly Segmento[] = Array.from({ length: 900 }, (_, i) =>
      fala(`s${i}`, i % 7 === 0 ? '' : `Audiência ${i}: o réu, RÉU${i % 3 === 0 ? 'u' : ''}`),
    );
    prepararBusca(falas);
    for (const busca of ['a', 'au', 'audiência 1', 'audiência 19', 'audiência 1', 'réu', 'réuu', 'u', ': o']) {
      expect(todas(buscarOcorrencias(falas, busca)), busca).toEqual(esperado(falas, busca));
    }
    // Depois de uma edição, uma busca nova conta o texto novo.
    falas = falas.map((f, k) => (k === 450 ? { ...f, texto: 'audiência 19 e audiência 19' } : f));
    expect(todas(buscarOcorrencias(falas, 'audiência 1'))).toEqual(esperado(falas, 'audiência 1'));
    expect(todas(buscarOcorrencias(falas, 'audiência 19'))).toEqual(esperado(falas, 'audiência 19'));
  });

  it('um caractere só, contado pela tabela preparada, dá o mesmo que contar pelo texto, também depois de edições', () => {
    const esperado = (lista: readonly Segmento[], c: string) =>
      lista.flatMap((f, indice) => localizar(f.texto, c, OPCOES_PADRAO).map((inicio) => ({ indice, inicio, fim: inicio + c.length })));
    let falas: readonly Segmento[] = [
      fala('a', 'Ação é AÇÃO'),
      fala('b', 'a'.repeat(300)),
      fala('c', 'sem nada disso'),
      fala('d', 'Straße @ 2026, "ok"'),
    ];
    prepararBusca(falas);
    const conferir = (rotulo: string) => {
      for (const c of ['a', 'ç', 'ã', 'A', ' ', '@', 'ß', '2', '"', 'x']) {
        expect(todas(buscarOcorrencias(falas, c)), `${rotulo}: ${c}`).toEqual(esperado(falas, c));
      }
    };
    conferir('preparada');
    falas = falas.map((f, k) => (k === 2 ? { ...f, texto: 'agora com açúcar' } : f));
    conferir('depois de uma edição');
    falas = [...falas, fala('e', 'mais uma, com ç')];
    conferir('com uma fala a mais');
  });

  it('converte cada fala para caixa-baixa uma vez só, qualquer que seja a busca digitada', () => {
    const falas = Array.from({ length: 50 }, (_, i) => fala(`s${i}`, `Fala ${i} do Réu`));
    const espiao = vi.spyOn(String.prototype, 'toLowerCase');
    try {
      for (const busca of ['r', 'ré', 'réu', 'ré', 'réu']) buscarOcorrencias(falas, busca);
      buscarOcorrencias(falas, 'réu');
      // 50 falas na primeira tecla, e depois só o texto procurado de cada tecla nova.
      expect(espiao).toHaveBeenCalledTimes(50 + 5);
    } finally {
      espiao.mockRestore();
    }
    expect(buscarOcorrencias(falas, 'RÉU').total).toBe(50);
  });
});

describe('trechosMarcados', () => {
  it.each([
    ['sem busca', 'Olá', '', [['Olá', false]]],
    ['no meio e no fim', 'um Dois dois', 'dois', [['um ', false], ['Dois', true], [' ', false], ['dois', true]]],
    ['texto vazio', '', 'x', [['', false]]],
  ])('%s', (_nome, texto, busca, esperado) => {
    expect(trechosMarcados(texto, busca).map((t) => [t.texto, t.marcado])).toEqual(esperado);
  });
});
