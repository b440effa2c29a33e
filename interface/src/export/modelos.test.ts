// Valores do cabeçalho e da tabela de dados, rótulos dos falantes e medidas da página.
import { describe, expect, it } from 'vitest';
import { cmParaTwips } from './medidas';
import { rotuloFalante } from './modelos';
import { dataBrasileira, valorOuPadrao } from './valores';

describe('valorOuPadrao and dataBrasileira', () => {
  it.each([
    [undefined, 'Não informado', 'Não informado'],
    [null, 'Não informado', 'Não informado'],
    ['  \t ', 'Não informado', 'Não informado'],
    [' 1ª Vara ', '1ª Vara', '1ª Vara'],
    ['2024-03-05', '2024-03-05', '05/03/2024'],
    ['2024-13-45', '2024-13-45', '45/13/2024'],
    [' 2024-03-05 ', '2024-03-05', '2024-03-05'],
    ['2024/03/05', '2024/03/05', '2024/03/05'],
    ['2024-03-05T10:00:00Z', '2024-03-05T10:00:00Z', '2024-03-05T10:00:00Z'],
    ['2024-03-05\n', '2024-03-05', '2024-03-05'],
    ['２０２４-03-05', '２０２４-03-05', '２０２４-03-05'],
  ])('%j → %j, as a date %j', (entrada, valor, data) => {
    expect(valorOuPadrao(entrada)).toBe(valor);
    expect(dataBrasileira(entrada)).toBe(data);
  });
});

describe('rotuloFalante', () => {
  it.each([
    [{ id: 'j', nome: 'Juíza Ana' }, true, 'JUÍZA ANA'],
    [{ id: 'j', nome: 'ação çedilha', sigla: 'X' }, true, 'AÇÃO ÇEDILHA'],
    [{ id: 'e', nome: 'Entrevistada', sigla: ' E1 ' }, false, 'E1'],
    [{ id: 'e', nome: ' Entrevistada ', sigla: '  ' }, false, ' Entrevistada '],
    [{ id: 'e', nome: 'Entrevistada' }, false, 'Entrevistada'],
  ])('%j (legal: %s) → %j', (falante, juridico, rotulo) => {
    expect(rotuloFalante(falante, juridico)).toBe(rotulo);
  });
});

describe('cmParaTwips', () => {
  it.each([
    [21, 11906],
    [29.7, 16838],
    [3, 1701],
    [2, 1134],
    [1, 567],
  ])('%s cm → %s twips', (cm, twips) => {
    expect(cmParaTwips(cm)).toBe(twips);
  });
});
