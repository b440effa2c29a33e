// Regras de localizar: maiúsculas, palavras inteiras (com acentos) e ocorrências sem sobreposição.
import { describe, expect, it } from 'vitest';
import { localizar, substituirEm } from './localizar';

const padrao = { diferenciarMaiusculas: false, palavrasInteiras: false };
const inteiras = { diferenciarMaiusculas: false, palavrasInteiras: true };
const maiusculas = { diferenciarMaiusculas: true, palavrasInteiras: false };

describe('localizar', () => {
  it.each([
    ['sem diferenciar maiúsculas', 'Ação e ação', 'AÇÃO', padrao, [0, 7]],
    ['diferenciando', 'Ação e ação', 'ação', maiusculas, [7]],
    ['sem sobreposição', 'aaaa', 'aa', padrao, [0, 2]],
    ['palavra inteira não casa dentro de outra', 'sousas sousa', 'sousa', inteiras, [7]],
    ['letra acentuada não é fronteira', 'sousá sousa.', 'sous', inteiras, []],
    ['pontuação é fronteira', '(sousa), sousa!', 'sousa', inteiras, [1, 9]],
    ['inteira que falha não pula a seguinte', 'aa a', 'a', inteiras, [3]],
    ['busca vazia', 'abc', '', padrao, []],
  ])('%s', (_nome, texto, busca, opcoes, inicios) => {
    expect(localizar(texto, busca, opcoes)).toEqual(inicios);
  });

  it('substituirEm troca cada ocorrência pelo substituto', () => {
    expect(substituirEm('a sousa e sousa', [2, 10], 5, 'Souza')).toBe('a Souza e Souza');
    expect(substituirEm('abc', [], 1, 'x')).toBe('abc');
  });
});
