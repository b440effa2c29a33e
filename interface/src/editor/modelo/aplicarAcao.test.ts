// Passo de documento: cada ação, os casos sem mudança e o compartilhamento das falas intactas.
import { describe, expect, it } from 'vitest';
import type { Documento } from '../../comum/tipos';
import type { AcaoDocumento } from './acaoEdicao';
import { aplicarAcao } from './aplicarAcao';
import { documento, fala } from './documentoDeTeste';

const palavrasOla = [{ t: 'Olá', inicio: 0, fim: 0.4 }];
const base = documento([
  fala('s1', 'Olá ', { inicio: 0, fim: 2, palavras: palavrasOla, conferido: true }),
  fala('s2', ' mundo', { inicio: 2, fim: 3, falanteId: 'f2', palavras: [{ t: 'mundo', inicio: 2, fim: 3 }] }),
  fala('s3', 'fim', { inicio: 3, fim: 4 }),
]);
const segs = (d: Documento) => d.segmentos ?? [];

describe('aplicarAcao sem mudança devolve o mesmo documento', () => {
  it.each<[string, AcaoDocumento]>([
    ['fala inexistente', { tipo: 'editarTexto', segmentoId: 'x', texto: 'a' }],
    ['texto igual', { tipo: 'editarTexto', segmentoId: 's1', texto: 'Olá ' }],
    ['mesmo falante', { tipo: 'trocarFalante', segmentoId: 's1', falanteId: 'f1' }],
    ['falante inexistente', { tipo: 'trocarFalante', segmentoId: 's1', falanteId: 'f9' }],
    ['já conferida', { tipo: 'conferir', segmentoId: 's1', conferido: true }],
    ['conferido ausente conta como falso', { tipo: 'conferir', segmentoId: 's3', conferido: false }],
    ['juntar a última', { tipo: 'juntar', segmentoId: 's3' }],
    ['dividir no início', { tipo: 'dividir', segmentoId: 's3', cursor: 0, novoId: 'n' }],
    ['dividir no fim', { tipo: 'dividir', segmentoId: 's3', cursor: 3, novoId: 'n' }],
    ['dividir com id em branco', { tipo: 'dividir', segmentoId: 's3', cursor: 1, novoId: ' \t' }],
    ['dividir com id em uso', { tipo: 'dividir', segmentoId: 's3', cursor: 1, novoId: 's1' }],
    ['dividir com só espaço depois', { tipo: 'dividir', segmentoId: 's1', cursor: 3, novoId: 'n' }],
    ['renomear para espaços', { tipo: 'renomearFalante', falanteId: 'f1', nome: '  ' }],
    ['renomear para o nome atual', { tipo: 'renomearFalante', falanteId: 'f1', nome: ' Juíza ' }],
    ['renomear falante inexistente', { tipo: 'renomearFalante', falanteId: 'f9', nome: 'Ana' }],
  ])('%s', (_nome, acao) => {
    expect(aplicarAcao(base, acao)).toBe(base);
  });

  it('documento com listas nulas', () => {
    const vazio = documento([], { segmentos: null, falantes: null });
    expect(aplicarAcao(vazio, { tipo: 'conferir', segmentoId: 's1', conferido: true })).toBe(vazio);
    expect(aplicarAcao(vazio, { tipo: 'renomearFalante', falanteId: 'f1', nome: 'Ana' })).toBe(vazio);
  });
});

describe('aplicarAcao com mudança', () => {
  it('editar o texto desmarca a conferência, realinha as palavras e compartilha o resto', () => {
    const novo = aplicarAcao(base, { tipo: 'editarTexto', segmentoId: 's1', texto: 'Olá gente' });
    expect(segs(novo)[0]).toMatchObject({ id: 's1', falanteId: 'f1', inicio: 0, fim: 2, texto: 'Olá gente', conferido: false });
    expect(segs(novo)[0]!.palavras![0]).toBe(palavrasOla[0]);
    expect(segs(novo)[0]!.palavras!.map((p) => p.t)).toEqual(['Olá', 'gente']);
    expect(segs(novo)[1]).toBe(segs(base)[1]);
    expect(novo.falantes).toBe(base.falantes);
    expect(novo.metadados).toBe(base.metadados);
    expect(novo.atualizadoEm).toBe(base.atualizadoEm);
    expect(segs(base)[0]!.texto).toBe('Olá ');
  });

  it('editar o texto de palavras que não batem com ele as descarta', () => {
    const torta = documento([fala('a', 'um dois', { palavras: [{ t: 'um', inicio: 0, fim: 1 }] })]);
    const [editada] = segs(aplicarAcao(torta, { tipo: 'editarTexto', segmentoId: 'a', texto: 'um três' }));
    expect(editada).not.toHaveProperty('palavras');
  });

  it('trocar o falante mantém as palavras e desmarca a conferência', () => {
    const novo = aplicarAcao(base, { tipo: 'trocarFalante', segmentoId: 's1', falanteId: 'f2' });
    expect(segs(novo)[0]).toMatchObject({ falanteId: 'f2', conferido: false, palavras: palavrasOla });
  });

  it('conferir marca e desmarca sem tocar em mais nada', () => {
    const novo = aplicarAcao(base, { tipo: 'conferir', segmentoId: 's3', conferido: true });
    expect(segs(novo)[2]).toEqual({ ...segs(base)[2], conferido: true });
    expect(segs(novo)[0]).toBe(segs(base)[0]);
  });

  it('juntar une os textos com um espaço e fica com o maior fim', () => {
    const novo = aplicarAcao(base, { tipo: 'juntar', segmentoId: 's1' });
    expect(segs(novo).map((s) => s.id)).toEqual(['s1', 's3']);
    expect(segs(novo)[0]).toEqual({
      id: 's1',
      falanteId: 'f1',
      inicio: 0,
      fim: 3,
      texto: 'Olá mundo',
      conferido: false,
      palavras: [...palavrasOla, { t: 'mundo', inicio: 2, fim: 3 }],
    });
    expect(segs(novo)[1]).toBe(segs(base)[2]);
  });

  it.each([
    ['primeira vazia', fala('a', '', { fim: 5 }), fala('b', 'abc', { fim: 2 }), ' abc', 5],
    ['palavras só na segunda', fala('a', 'x', { fim: 1 }), fala('b', 'y', { fim: 2, palavras: [{ t: 'y', inicio: 1, fim: 2 }] }), 'x y', 2],
  ])('juntar: %s', (_nome, a, b, texto, fim) => {
    const [junta] = segs(aplicarAcao(documento([a, b]), { tipo: 'juntar', segmentoId: 'a' }));
    expect(junta).toMatchObject({ texto, fim });
    expect(junta).not.toHaveProperty('palavras');
  });

  it('dividir põe as duas metades no lugar da fala', () => {
    const novo = aplicarAcao(base, { tipo: 'dividir', segmentoId: 's2', cursor: 4, novoId: 'n1' });
    expect(segs(novo).map((s) => [s.id, s.texto])).toEqual([
      ['s1', 'Olá '],
      ['s2', ' mun'],
      ['n1', 'do'],
      ['s3', 'fim'],
    ]);
    expect(segs(novo)[3]).toBe(segs(base)[2]);
  });

  it('renomear apara o nome, mantém a ordem e não toca nas falas', () => {
    const novo = aplicarAcao(base, { tipo: 'renomearFalante', falanteId: 'f2', nome: '  Ana  ' });
    expect(novo.falantes).toEqual([{ id: 'f1', nome: 'Juíza' }, { id: 'f2', nome: 'Ana' }]);
    expect(novo.falantes![0]).toBe(base.falantes![0]);
    expect(novo.segmentos).toBe(base.segmentos);
  });
});
