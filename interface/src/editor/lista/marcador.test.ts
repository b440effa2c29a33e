// O marcador entra no cursor com espaço só onde falta, e o cursor fica logo depois dele.
import { describe, expect, it } from 'vitest';
import { inserirMarcador } from './marcador';

describe('inserirMarcador', () => {
  it.each([
    ['texto vazio', '', 0, 0, '[inaudível]', 11],
    ['entre palavras sem espaço', 'abcd', 2, 2, 'ab [inaudível] cd', 14],
    ['depois de um espaço', 'ab cd', 3, 3, 'ab [inaudível] cd', 14],
    ['no fim', 'ab', 2, 2, 'ab [inaudível]', 14],
    ['no começo', 'ab', 0, 0, '[inaudível] ab', 11],
    ['antes da pontuação', 'Encerro.', 7, 7, 'Encerro [inaudível].', 19],
    ['depois de um parêntese', '()', 1, 1, '([inaudível])', 12],
    ['no lugar da seleção', 'ab xx cd', 3, 5, 'ab [inaudível] cd', 14],
  ])('%s', (_nome, texto, inicio, fim, esperado, cursor) => {
    expect(inserirMarcador(texto, inicio, fim)).toEqual({ texto: esperado, cursor });
  });
});
