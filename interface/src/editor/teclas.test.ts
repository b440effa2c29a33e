// Tabelas de atalhos: regras do editor em ordem, modificadores ignorados e regras das linhas.
import { describe, expect, it } from 'vitest';
import { comandoDaLinha, comandoDoEditor, comandoDoSeletor, type PosicaoFoco, type Tecla } from './teclas';

function tecla(key: string, mods: string = '', code = ''): Tecla {
  return { key, code, ctrlKey: mods.includes('c'), shiftKey: mods.includes('s'), altKey: mods.includes('a') };
}

describe('comandoDoEditor', () => {
  it.each<[string, Tecla, ReturnType<typeof comandoDoEditor>]>([
    ['F1', tecla('F1'), { tipo: 'ajuda' }],
    ['Ctrl+Espaço pela tecla física', tecla('Unidentified', 'c', 'Space'), { tipo: 'alternar' }],
    ['Ctrl+Espaço pelo caractere', tecla(' ', 'c'), { tipo: 'alternar' }],
    ['Ctrl+←', tecla('ArrowLeft', 'c'), { tipo: 'deslocar', segundos: -5 }],
    ['Ctrl+Shift+← também volta', tecla('ArrowLeft', 'cs'), { tipo: 'deslocar', segundos: -5 }],
    ['Ctrl+→', tecla('ArrowRight', 'c'), { tipo: 'deslocar', segundos: 5 }],
    ['Alt+↑', tecla('ArrowUp', 'a'), { tipo: 'mover', passo: -1 }],
    ['Alt+↓', tecla('ArrowDown', 'a'), { tipo: 'mover', passo: 1 }],
    ['Ctrl+Enter', tecla('Enter', 'c'), { tipo: 'conferirEContinuar' }],
    ['Ctrl+F', tecla('f', 'c'), { tipo: 'buscar' }],
    ['Ctrl+Z', tecla('z', 'c'), { tipo: 'desfazer' }],
    ['Ctrl+Shift+Z', tecla('Z', 'cs'), { tipo: 'refazer' }],
    ['Ctrl+Y', tecla('Y', 'c'), { tipo: 'refazer' }],
    ['Alt+Shift+↑ estende a sequência', tecla('ArrowUp', 'as'), { tipo: 'estender', passo: -1 }],
    ['Alt+Shift+↓ estende a sequência', tecla('ArrowDown', 'as'), { tipo: 'estender', passo: 1 }],
    ['Alt+1 pela tecla física', tecla('¹', 'a', 'Digit1'), { tipo: 'atribuir', posicao: 1 }],
    ['Alt+Shift+9', tecla('(', 'as', 'Digit9'), { tipo: 'atribuir', posicao: 9 }],
    ['Alt+dígito sem código', tecla('3', 'a'), { tipo: 'atribuir', posicao: 3 }],
    ['Alt+0 não', tecla('0', 'a', 'Digit0'), null],
    ['Ctrl+Alt+1 não', tecla('1', 'ca', 'Digit1'), null],
    ['1 sem Alt', tecla('1', '', 'Digit1'), null],
    ['Ctrl+H', tecla('h', 'c'), { tipo: 'substituir' }],
    ['F8', tecla('F8'), { tipo: 'incerta', passo: 1 }],
    ['Shift+F8', tecla('F8', 's'), { tipo: 'incerta', passo: -1 }],
    ['Ctrl+. acelera', tecla('.', 'c', 'Period'), { tipo: 'velocidade', passo: 1 }],
    ['Ctrl+, desacelera', tecla(',', 'c', 'Comma'), { tipo: 'velocidade', passo: -1 }],
    ['Ctrl+Shift+L repete a fala', tecla('L', 'cs'), { tipo: 'repetir' }],
    ['Enter sozinho', tecla('Enter'), null],
    ['Z sem Ctrl', tecla('z'), null],
    ['← sem Ctrl', tecla('ArrowLeft'), null],
    ['Ctrl+↓ não é Alt+↓', tecla('ArrowDown', 'c'), null],
    ['Ctrl+Shift+D fica para a linha', tecla('D', 'cs'), null],
  ])('%s', (_nome, t, esperado) => {
    expect(comandoDoEditor(t)).toEqual(esperado);
  });
});

describe('comandoDaLinha', () => {
  const meio: PosicaoFoco = { primeiraLinha: false, ultimaLinha: false, focoNoPrimeiroControle: false, focoNoUltimoControle: false };
  it.each<[string, Tecla, Partial<PosicaoFoco>, ReturnType<typeof comandoDaLinha>]>([
    ['Ctrl+Shift+D divide', tecla('D', 'cs'), {}, 'dividir'],
    ['Ctrl+Shift+D divide também na última', tecla('d', 'cs'), { ultimaLinha: true }, 'dividir'],
    ['Ctrl+Alt+Shift+D não', tecla('D', 'csa'), {}, null],
    ['Ctrl+Shift+J junta', tecla('J', 'cs'), {}, 'juntar'],
    ['Ctrl+Shift+J na última não', tecla('J', 'cs'), { ultimaLinha: true }, null],
    ['Ctrl+Shift+I insere o marcador', tecla('I', 'cs'), {}, 'marcador'],
    ['Ctrl+I sem Shift não', tecla('i', 'c'), {}, null],
    ['Tab no último controle', tecla('Tab'), { focoNoUltimoControle: true }, 'proximaLinha'],
    ['Tab no último controle da última linha', tecla('Tab'), { focoNoUltimoControle: true, ultimaLinha: true }, null],
    ['Tab no meio da linha', tecla('Tab'), {}, null],
    ['Shift+Tab no primeiro controle', tecla('Tab', 's'), { focoNoPrimeiroControle: true }, 'linhaAnterior'],
    ['Shift+Tab na primeira linha', tecla('Tab', 's'), { focoNoPrimeiroControle: true, primeiraLinha: true }, null],
    ['Ctrl+Tab não', tecla('Tab', 'c'), { focoNoUltimoControle: true }, null],
  ])('%s', (_nome, t, posicao, esperado) => {
    expect(comandoDaLinha(t, { ...meio, ...posicao })).toBe(esperado);
  });
});

describe('comandoDoSeletor', () => {
  it.each<[string, Tecla, boolean, ReturnType<typeof comandoDoSeletor>]>([
    ['↓ abre na escolha atual', tecla('ArrowDown'), false, { tipo: 'abrir', onde: 'atual' }],
    ['Enter abre', tecla('Enter'), false, { tipo: 'abrir', onde: 'atual' }],
    ['Espaço abre', tecla(' '), false, { tipo: 'abrir', onde: 'atual' }],
    ['Home abre na primeira', tecla('Home'), false, { tipo: 'abrir', onde: 'primeira' }],
    ['End abre na última', tecla('End'), false, { tipo: 'abrir', onde: 'ultima' }],
    ['Esc fechado segue para o editor (desfaz a sequência)', tecla('Escape'), false, null],
    ['Tab fechado segue', tecla('Tab'), false, null],
    ['↓ aberto desce', tecla('ArrowDown'), true, { tipo: 'passo', passo: 1 }],
    ['↑ aberto sobe', tecla('ArrowUp'), true, { tipo: 'passo', passo: -1 }],
    ['PageDown vai à última', tecla('PageDown'), true, { tipo: 'ultima' }],
    ['Enter escolhe', tecla('Enter'), true, { tipo: 'escolher' }],
    ['Espaço escolhe', tecla(' '), true, { tipo: 'escolher' }],
    ['Tab escolhe e sai', tecla('Tab'), true, { tipo: 'escolherESair' }],
    ['Esc fecha', tecla('Escape'), true, { tipo: 'fechar' }],
    ['uma letra procura pelo nome', tecla('T', 's'), false, { tipo: 'letra', letra: 't' }],
    ['Alt+↓ é do editor', tecla('ArrowDown', 'a'), true, null],
    ['Alt+2 é do editor', tecla('2', 'a', 'Digit2'), false, null],
    ['Ctrl+Z é do editor', tecla('z', 'c'), true, null],
  ])('%s', (_nome, t, aberto, esperado) => {
    expect(comandoDoSeletor(t, aberto)).toEqual(esperado);
  });
});
