// O que cada trabalho mostra: rótulo, linha de status, selo, ações e contagem.
import { describe, expect, it } from 'vitest';
import type { EstadoTrabalho, TrabalhoLocal } from '../comum/tipos';
import { contagemTrabalhos, estaAtivo, linhaStatus, podeRepetir, rotuloEstado, seloDoTrabalho } from './trabalhos';

function trabalho(parcial: Partial<TrabalhoLocal>): TrabalhoLocal {
  return { id: 't1', titulo: 'Audiência', estado: 'na_fila', progresso: 0, ...parcial };
}

describe('estados', () => {
  it.each<[EstadoTrabalho, string, boolean, boolean]>([
    ['na_fila', 'Na fila', true, false],
    ['preparando', 'Preparando áudio', true, false],
    ['enviando', 'Enviando áudio', true, false],
    ['processando', 'Transcrevendo', true, false],
    ['pronto', 'Pronto para abrir', false, false],
    ['erro', 'Precisa de atenção', false, true],
    ['cancelado', 'Cancelado', false, true],
  ])('%s: rótulo %j, ativo %s, repetir %s', (estado, rotulo, ativo, repetir) => {
    expect(rotuloEstado(estado)).toBe(rotulo);
    expect(estaAtivo(estado)).toBe(ativo);
    expect(podeRepetir(trabalho({ estado }))).toBe(repetir);
  });

  it('estado desconhecido não tem rótulo nem conta como ativo', () => {
    const estranho = 'pausado' as EstadoTrabalho;
    expect(rotuloEstado(estranho)).toBe('');
    expect(rotuloEstado('toString')).toBe('');
    expect(estaAtivo(estranho)).toBe(false);
  });
});

describe('linha e selo', () => {
  it.each([
    [{ estado: 'enviando', estimativaS: 3725.9 }, 'Enviando áudio · estimativa de 01:02:05'],
    [{ estado: 'processando', estimativaS: 0 }, 'Transcrevendo · estimativa de 00:00:00'],
    [{ estado: 'processando', estimativaS: 3600 * 120 }, 'Transcrevendo · estimativa de 120:00:00'],
    [{ estado: 'na_fila' }, 'Na fila'],
  ] as [Partial<TrabalhoLocal>, string][])('%j → %j', (parcial, linha) => {
    expect(linhaStatus(trabalho(parcial))).toBe(linha);
  });

  it.each([
    [{ progresso: 0.456 }, { tipo: 'progresso', texto: '46%' }],
    [{ progresso: 1, estado: 'pronto' }, { tipo: 'progresso', texto: '100%' }],
    [{ estado: 'erro', progresso: 0.3 }, { tipo: 'erro', texto: 'Erro' }],
    [{ estado: 'pronto', documentoId: 'd1' }, null],
  ] as [Partial<TrabalhoLocal>, unknown][])('%j → selo %j', (parcial, selo) => {
    expect(seloDoTrabalho(trabalho(parcial))).toEqual(selo);
  });

  it.each([
    [0, '0 trabalhos'],
    [1, '1 trabalho'],
    [2, '2 trabalhos'],
  ])('contagem %i → %j', (n, texto) => {
    expect(contagemTrabalhos(n)).toBe(texto);
  });
});
