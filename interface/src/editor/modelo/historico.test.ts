// Histórico: carimbo, desfazer/refazer exatos, passos sem mudança e o limite de 100 documentos.
import { describe, expect, it } from 'vitest';
import type { AcaoEdicao, HistoricoEdicao } from './acaoEdicao';
import { documento, fala } from './documentoDeTeste';
import { aplicarNoHistorico, novoHistorico } from './historico';

const original = documento([fala('s1', 'abc', { conferido: true, palavras: [{ t: 'abc', inicio: 0, fim: 1 }] })]);
const editar = (texto: string, atualizadoEm = '2025-05-01T10:00:00.000Z'): AcaoEdicao => ({
  tipo: 'editarTexto',
  segmentoId: 's1',
  texto,
  atualizadoEm,
});
const aplicar = (h: HistoricoEdicao, ...acoes: AcaoEdicao[]) => acoes.reduce(aplicarNoHistorico, h);

describe('aplicarNoHistorico', () => {
  it('carimba a edição efetiva e desfazer/refazer restauram os documentos exatos', () => {
    const h0 = novoHistorico(original);
    const h1 = aplicar(h0, editar('abcd'));
    expect(h1.presente.atualizadoEm).toBe('2025-05-01T10:00:00.000Z');
    expect(h1.passado).toEqual([original]);

    const desfeito = aplicar(h1, { tipo: 'desfazer' });
    expect(desfeito.presente).toBe(original);
    expect(desfeito.futuro[0]).toBe(h1.presente);

    const refeito = aplicar(desfeito, { tipo: 'refazer' });
    expect(refeito.presente).toBe(h1.presente);
    expect(refeito.futuro).toEqual([]);
  });

  it.each<[string, AcaoEdicao]>([
    ['ação sem efeito', editar('abc')],
    ['desfazer sem passado', { tipo: 'desfazer' }],
    ['refazer sem futuro', { tipo: 'refazer' }],
  ])('devolve o mesmo histórico: %s', (_nome, acao) => {
    const h = novoHistorico(original);
    expect(aplicarNoHistorico(h, acao)).toBe(h);
  });

  it('ida e volta do texto conta um passo por mudança', () => {
    const h = aplicar(novoHistorico(original), editar('ab'), editar('abc'), editar('ab'));
    expect(h.passado).toHaveLength(3);
  });

  it('guarda só as 100 edições mais recentes e uma edição nova apaga o futuro', () => {
    let h = novoHistorico(original);
    for (let i = 1; i <= 101; i++) h = aplicarNoHistorico(h, editar(`v${i}`));
    expect(h.passado).toHaveLength(100);
    expect(h.passado[0]!.segmentos![0]!.texto).toBe('v1');

    for (let i = 0; i < 100; i++) h = aplicarNoHistorico(h, { tipo: 'desfazer' });
    expect(h.presente.segmentos![0]!.texto).toBe('v1');
    expect(aplicarNoHistorico(h, { tipo: 'desfazer' })).toBe(h);
    expect(h.passado.length + h.futuro.length).toBe(100);

    h = aplicar(h, { tipo: 'refazer' }, { tipo: 'refazer' });
    expect(h.futuro).toHaveLength(98);
    h = aplicarNoHistorico(h, editar('novo'));
    expect(h.futuro).toEqual([]);
    expect(aplicarNoHistorico(h, { tipo: 'refazer' })).toBe(h);
  });

  it('sem carimbo mantém o atualizadoEm do documento', () => {
    const h = aplicarNoHistorico(novoHistorico(original), { tipo: 'conferir', segmentoId: 's1', conferido: false });
    expect(h.presente.atualizadoEm).toBe(original.atualizadoEm);
  });
});
