// Editor: despacho e histórico, atalhos, busca, conferência, divisão com recuperação do foco e ajuda.
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Documento } from '../comum/tipos';
import { documento, fala } from './modelo/documentoDeTeste';
import { EditorDegravacao } from './EditorDegravacao';
import { instalarMedidasFalsas } from './lista/medidasFalsas';
import * as tempo from './tempo';

// Cada linha formata o próprio início ao desenhar: contar as chamadas conta os desenhos da linha.
vi.mock('./tempo', async (importarOriginal) => {
  const real = await importarOriginal<typeof import('./tempo')>();
  return { ...real, formatarTempo: vi.fn(real.formatarTempo) };
});

beforeEach(() => {
  instalarMedidasFalsas();
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockResolvedValue(undefined);
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const original = documento([
  fala('s1', 'Bom dia a todos', { inicio: 0.5, fim: 4 }),
  fala('s2', 'O réu compareceu. O Réu confirmou.', { inicio: 4, fim: 8, falanteId: 'f2' }),
  fala('s3', 'Encerrada a audiência', { inicio: 8, fim: 12, falanteId: 'fx' }),
]);

// Faz o papel do painel: devolve ao editor cada documento que ele emite.
function montar(doc: Documento = original) {
  const emitidos: Documento[] = [];
  let trocar: (d: Documento) => void = () => {};
  function Hospedeiro() {
    const [atual, setAtual] = useState(doc);
    trocar = setAtual;
    return (
      <EditorDegravacao
        documento={atual}
        fonteAudio="/audio/a1"
        onAlterar={(d) => {
          emitidos.push(d);
          setAtual(d);
        }}
      />
    );
  }
  render(<Hospedeiro />);
  return { emitidos, trocar: (d: Documento) => act(() => trocar(d)) };
}

const caixa = (n: number) => screen.getByRole('textbox', { name: `Texto da fala ${n}` }) as HTMLTextAreaElement;
const textos = () => screen.queryAllByRole('textbox', { name: /^Texto da fala/ }).map((c) => (c as HTMLTextAreaElement).value);
const botao = (nome: string) => screen.getByRole('button', { name: nome }) as HTMLButtonElement;
const teclar = (alvo: Element, key: string, mods: Partial<KeyboardEventInit> = {}) => fireEvent.keyDown(alvo, { key, ...mods });
// A contagem de uma tecla na busca vem logo depois da pintura.
const aposPintura = () => act(() => new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0))));
// Nenhuma fala está sob o cursor em 0 s, então a fala selecionada não é também a ativa.
const linhaSelecionada = () => document.querySelector('.linha-fala--selecionada')?.getAttribute('data-fala-id');

describe('EditorDegravacao', () => {
  it('dá os nomes acessíveis e corrige um falante não identificado', () => {
    montar();
    expect(screen.getByRole('region', { name: 'Editor de degravação' })).toBeTruthy();
    expect(screen.getByRole('listitem', { name: 'Fala 1, Juíza, [00:00:00]' })).toBeTruthy();
    const linha3 = screen.getByRole('listitem', { name: 'Fala 3, Falante não identificado, [00:00:08]' });
    const seletor = within(linha3).getByRole('combobox', { name: 'Falante da fala 3' });
    expect(seletor.textContent).toBe('Falante não identificado');
    // As ações da fala existem com o ponteiro sobre ela ou o foco dentro dela.
    expect(within(linha3).queryByRole('group', { name: 'Ações da fala' })).toBeNull();
    fireEvent.mouseEnter(linha3);
    expect(within(linha3).getByRole('button', { name: 'Juntar próxima à fala 3' })).toHaveProperty('disabled', true);
    const linha2 = screen.getByRole('listitem', { name: /^Fala 2,/ });
    act(() => caixa(2).focus());
    expect(within(linha2).getByRole('button', { name: 'Dividir fala 2 no cursor' })).toBeTruthy();
    expect(caixa(3).getAttribute('spellcheck')).toBe('true');
    expect(caixa(3).lang).toBe('pt-BR');

    fireEvent.click(seletor);
    const nomes = () => within(screen.getByRole('listbox', { name: 'Falante da fala 3' })).getAllByRole('option').map((o) => [o.textContent, o.getAttribute('aria-selected')]);
    expect(nomes()).toEqual([
      ['Falante não identificado', 'true'],
      ['Juíza', 'false'],
      ['Testemunha', 'false'],
    ]);
    fireEvent.click(screen.getByRole('option', { name: 'Juíza' }));
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(screen.getByRole('listitem', { name: 'Fala 3, Juíza, [00:00:08]' })).toBeTruthy();
    fireEvent.click(within(screen.getByRole('listitem', { name: /^Fala 3,/ })).getByRole('combobox', { name: 'Falante da fala 3' }));
    expect(nomes()).toEqual([
      ['Juíza', 'true'],
      ['Testemunha', 'false'],
    ]);
  });

  it('cada mudança do texto é um passo carimbado; Ctrl+Z desfaz e Ctrl+Shift+Z e Ctrl+Y refazem', () => {
    const { emitidos } = montar();
    expect(botao('Desfazer').disabled).toBe(true);
    fireEvent.input(caixa(1), { target: { value: 'Bom dia' } });
    expect(emitidos[0]!.segmentos![0]!.texto).toBe('Bom dia');
    expect(emitidos[0]!.atualizadoEm).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

    teclar(caixa(1), 'z', { ctrlKey: true });
    expect(emitidos.at(-1)).toBe(original);
    expect(caixa(1).value).toBe('Bom dia a todos');
    expect(botao('Refazer').disabled).toBe(false);
    teclar(caixa(1), 'Z', { ctrlKey: true, shiftKey: true });
    expect(caixa(1).value).toBe('Bom dia');
    teclar(caixa(1), 'z', { ctrlKey: true });
    teclar(caixa(1), 'y', { ctrlKey: true });
    expect(caixa(1).value).toBe('Bom dia');
    expect(emitidos).toHaveLength(5);

    // Sem mudança, nada é emitido.
    fireEvent.click(botao('Refazer'));
    fireEvent.input(caixa(1), { target: { value: 'Bom dia' } });
    expect(emitidos).toHaveLength(5);
  });

  it('Ctrl+Enter confere e segue; na última fala o foco fica na sua caixa', () => {
    montar();
    act(() => caixa(1).focus());
    teclar(caixa(1), 'Enter', { ctrlKey: true });
    expect(screen.getByRole('checkbox', { name: 'Fala 1 conferida' })).toHaveProperty('checked', true);
    expect(document.activeElement).toBe(caixa(2));
    expect(screen.getByText('1 de 3 falas')).toBeTruthy();
    expect(screen.getByRole('progressbar', { name: 'Progresso da revisão' }).getAttribute('aria-valuetext')).toBe(
      '1 de 3 falas conferidas',
    );
    expect(screen.getByText('33%')).toBeTruthy();

    act(() => caixa(3).focus());
    teclar(caixa(3), 'Enter', { ctrlKey: true });
    teclar(caixa(3), 'Enter', { ctrlKey: true });
    expect(screen.getByRole('checkbox', { name: 'Fala 3 conferida' })).toHaveProperty('checked', true);
    expect(document.activeElement).toBe(caixa(3));
    expect(screen.getByText('67%')).toBeTruthy();
  });

  it('Alt+↓ e Alt+↑ movem a seleção e o foco', () => {
    montar();
    act(() => caixa(1).focus());
    teclar(caixa(1), 'ArrowDown', { altKey: true });
    expect(document.activeElement).toBe(caixa(2));
    teclar(caixa(2), 'ArrowUp', { altKey: true });
    teclar(caixa(1), 'ArrowUp', { altKey: true });
    expect(document.activeElement).toBe(caixa(1));
    expect(linhaSelecionada()).toBe('s1');
  });

  it('documento sem falas', () => {
    montar(documento([]));
    expect(screen.getByText('Este documento ainda não tem falas para revisar.')).toBeTruthy();
    expect(screen.getByText('0%')).toBeTruthy();
    expect(screen.getByText('0 de 0 falas')).toBeTruthy();
  });

  it('busca: conta depois da pintura, seleciona a primeira, Enter vai às seguintes com o trecho selecionado e volta ao início', async () => {
    montar();
    const campo = screen.getByRole('searchbox', { name: 'Buscar no texto' }) as HTMLInputElement;
    act(() => campo.focus());
    const status = () => within(screen.getByRole('group', { name: 'Buscar' })).getByRole('status').textContent;
    // Duas letras antes da pintura: o campo as mostra já, e só a última é contada, depois.
    fireEvent.input(campo, { target: { value: 'R' } });
    fireEvent.input(campo, { target: { value: 'RÉU' } });
    expect(campo.value).toBe('RÉU');
    expect(status()).toBe('');
    await aposPintura();
    expect(status()).toBe('1 de 2 ocorrências');
    expect(linhaSelecionada()).toBe('s2');
    expect(document.activeElement).toBe(campo);
    expect([...document.querySelectorAll('mark')].map((m) => m.textContent)).toEqual(['réu', 'Réu']);

    teclar(campo, 'Enter');
    expect(status()).toBe('2 de 2 ocorrências');
    expect(document.activeElement).toBe(caixa(2));
    expect([caixa(2).selectionStart, caixa(2).selectionEnd]).toEqual([20, 23]);
    fireEvent.click(botao('Próxima ocorrência'));
    expect(status()).toBe('1 de 2 ocorrências');
    teclar(campo, 'Enter', { shiftKey: true });
    expect(status()).toBe('2 de 2 ocorrências');

    fireEvent.input(campo, { target: { value: 'xyz' } });
    await aposPintura();
    expect(status()).toBe('Nenhuma ocorrência');
    // As falas que tinham ocorrências perdem o realce; a faixa fica, com o texto sem marcas.
    expect(document.querySelectorAll('mark')).toHaveLength(0);
    expect(document.querySelectorAll('.realce-busca').length).toBeGreaterThan(0);
    expect(botao('Ocorrência anterior').disabled).toBe(true);
    teclar(caixa(1), 'f', { ctrlKey: true });
    expect(document.activeElement).toBe(campo);

    // Enter logo depois da letra, antes da contagem: conta a busca do campo e vai à segunda ocorrência dela.
    fireEvent.input(campo, { target: { value: 'réu' } });
    teclar(campo, 'Enter');
    expect(status()).toBe('2 de 2 ocorrências');
    expect(document.activeElement).toBe(caixa(2));
  });

  it('divide no cursor e, ao desfazer com o foco na segunda metade, o foco volta à fala restaurada', () => {
    montar();
    const c1 = caixa(1);
    act(() => c1.focus());
    c1.setSelectionRange(8, 8);
    fireEvent.keyUp(c1, { key: 'ArrowRight' });
    teclar(c1, 'D', { ctrlKey: true, shiftKey: true });
    expect(textos()).toEqual(['Bom dia', 'a todos', 'O réu compareceu. O Réu confirmou.', 'Encerrada a audiência']);
    const novoId = document.querySelectorAll('[data-fala-id]')[1]!.getAttribute('data-fala-id')!;
    expect(novoId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);

    act(() => caixa(2).focus());
    teclar(caixa(2), 'z', { ctrlKey: true });
    expect(textos()).toEqual(['Bom dia a todos', 'O réu compareceu. O Réu confirmou.', 'Encerrada a audiência']);
    expect(document.activeElement).toBe(caixa(1));
    expect(linhaSelecionada()).toBe('s1');
  });

  it('dividir sem cursor posicionado não faz nada; Ctrl+Shift+J junta com a próxima', () => {
    const { emitidos } = montar();
    fireEvent.mouseEnter(screen.getByRole('listitem', { name: /^Fala 1,/ }));
    fireEvent.click(botao('Dividir fala 1 no cursor'));
    expect(emitidos).toHaveLength(0);
    teclar(caixa(1), 'J', { ctrlKey: true, shiftKey: true });
    expect(textos()).toEqual(['Bom dia a todos O réu compareceu. O Réu confirmou.', 'Encerrada a audiência']);
  });

  it('com a ajuda aberta os atalhos param, Tab não sai e Esc devolve o foco', () => {
    montar();
    fireEvent.input(caixa(1), { target: { value: 'editado' } });
    act(() => caixa(1).focus());
    teclar(caixa(1), 'F1');
    const dialogo = screen.getByRole('dialog', { name: 'Atalhos de revisão' });
    const fechar = botao('Fechar ajuda');
    expect(document.activeElement).toBe(fechar);
    const termos = within(dialogo).getAllByRole('term').map((t) => t.textContent);
    expect(termos).toHaveLength(20);
    expect(termos).toEqual(expect.arrayContaining(['Alt+1 … Alt+9', 'Ctrl+H', 'Ctrl+Shift+I', 'F8 / Shift+F8', 'Ctrl+, / Ctrl+.']));

    teclar(fechar, 'z', { ctrlKey: true });
    teclar(fechar, 'Tab');
    expect(document.activeElement).toBe(fechar);
    expect(caixa(1).value).toBe('editado');

    teclar(fechar, 'Escape');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(caixa(1));

    fireEvent.click(botao('Atalhos F1'));
    fireEvent.click(document.querySelector('.ajuda-fundo')!);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('fechar a ajuda devolve o foco à lista mesmo se a linha que o tinha saiu da janela desenhada', { timeout: 20_000 }, () => {
    const longo = documento(Array.from({ length: 40 }, (_, i) => fala(`s${i}`, `texto ${i}`, { inicio: i, fim: i + 1 })));
    montar(longo);
    const lista = screen.getByRole('list', { name: 'Falas da degravação' });
    act(() => caixa(2).focus());
    act(() => {
      lista.scrollTop = 2500;
      fireEvent.scroll(lista);
    });
    teclar(caixa(2), 'F1');
    teclar(botao('Fechar ajuda'), 'Escape');
    expect(lista.contains(document.activeElement)).toBe(true);
    // Os atalhos seguem valendo a partir dali.
    teclar(document.activeElement!, 'ArrowDown', { altKey: true });
    expect(document.activeElement).toBe(caixa(3));
  });

  it('renomear: nome vazio volta ao atual sem passo; Enter confirma; desfazer traz o nome de volta ao campo', () => {
    const { emitidos } = montar();
    fireEvent.click(botao('Juíza 1 fala'));
    const campo = screen.getByRole('textbox', { name: 'Nome de Juíza' }) as HTMLInputElement;
    fireEvent.input(campo, { target: { value: '   ' } });
    fireEvent.blur(campo);
    expect(campo.value).toBe('Juíza');
    expect(emitidos).toHaveLength(0);

    fireEvent.input(campo, { target: { value: '  Ana ' } });
    teclar(campo, 'Enter');
    expect(emitidos.at(-1)!.falantes![0]!.nome).toBe('Ana');
    expect(campo.value).toBe('Ana');
    expect(screen.getByRole('textbox', { name: 'Nome de Ana' })).toBe(campo);
    expect(screen.getByRole('listitem', { name: 'Fala 1, Ana, [00:00:00]' })).toBeTruthy();

    fireEvent.click(botao('Desfazer'));
    expect(campo.value).toBe('Juíza');
  });

  it('recomeça o histórico só para um documento que não é o eco do último emitido', () => {
    const { emitidos, trocar } = montar();
    fireEvent.input(caixa(2), { target: { value: 'mudou' } });
    trocar(JSON.parse(JSON.stringify(emitidos[0])));
    expect(botao('Desfazer').disabled).toBe(false);

    trocar(documento([fala('x1', 'outro documento'), fala('x2', 'segunda')]));
    expect(botao('Desfazer').disabled).toBe(true);
    expect(textos()).toEqual(['outro documento', 'segunda']);
    expect(linhaSelecionada()).toBe('x1');
  });

  it('comanda o player pelos atalhos e pelo botão de tempo da fala', () => {
    montar();
    teclar(caixa(1), ' ', { ctrlKey: true });
    expect(HTMLMediaElement.prototype.play).toHaveBeenCalledTimes(1);
    const audio = document.querySelector('audio')!;
    fireEvent.click(botao('Ouvir Falante não identificado em [00:00:08]'));
    expect(audio.currentTime).toBe(8);
    expect(HTMLMediaElement.prototype.play).toHaveBeenCalledTimes(2);
    expect(screen.getByRole('listitem', { name: /^Fala 3/ }).getAttribute('aria-current')).toBe('true');
    teclar(caixa(1), 'ArrowLeft', { ctrlKey: true });
    expect(audio.currentTime).toBe(3);
    expect(screen.getByRole('listitem', { name: /^Fala 1/ }).getAttribute('aria-current')).toBe('true');
  });

  it('uma edição redesenha só a própria linha', () => {
    montar();
    const desenhosDaLinha = (inicio: number) =>
      vi.mocked(tempo.formatarTempo).mock.calls.filter(([s]) => s === inicio).length;
    const antes = [desenhosDaLinha(4), desenhosDaLinha(8)];
    fireEvent.input(caixa(1), { target: { value: 'Bom dia!' } });
    fireEvent.click(screen.getByRole('checkbox', { name: 'Fala 1 conferida' }));
    expect([desenhosDaLinha(4), desenhosDaLinha(8)]).toEqual(antes);
  });
});

describe('EditorDegravacao: revisão em lote', () => {
  const status = () => screen.getAllByRole('status').map((e) => e.textContent);
  const falantesDasFalas = (d: Documento) => (d.segmentos ?? []).map((f) => f.falanteId);
  const quatro = documento(
    [
      fala('s1', 'O doutor Sousa abriu.', { inicio: 0.5, fim: 4, conferido: true }),
      fala('s2', 'Sousa, doutor Sousa.', { inicio: 4, fim: 8, falanteId: 'f2', conferido: true }),
      fala('s3', 'Sousas presentes.', { inicio: 8, fim: 12, falanteId: 'f2' }),
      fala('s4', 'Encerro.', { inicio: 12, fim: 14 }),
    ],
    { falantes: [{ id: 'f1', nome: 'Juíza' }, { id: 'f2', nome: 'Testemunha' }, { id: 'f3', nome: 'Perito' }] },
  );

  it('Shift+clique e Alt+Shift+↑/↓ marcam uma sequência; Alt+3 a dá ao terceiro falante num passo; Esc desmarca', () => {
    const { emitidos } = montar(quatro);
    act(() => caixa(1).focus());
    fireEvent.click(botao('Ouvir Testemunha em [00:00:08]'), { shiftKey: true });
    expect(HTMLMediaElement.prototype.play).not.toHaveBeenCalled();
    expect(status()).toContain('3 falas selecionadas');
    teclar(caixa(1), 'ArrowUp', { altKey: true, shiftKey: true });
    expect(status()).toContain('2 falas selecionadas');

    teclar(caixa(1), '3', { altKey: true, code: 'Digit3' });
    expect(emitidos).toHaveLength(1);
    expect(falantesDasFalas(emitidos[0]!)).toEqual(['f3', 'f3', 'f2', 'f1']);
    expect(emitidos[0]!.segmentos!.map((f) => f.conferido)).toEqual([false, false, undefined, undefined]);
    teclar(caixa(1), 'z', { ctrlKey: true });
    expect(falantesDasFalas(emitidos.at(-1)!)).toEqual(['f1', 'f2', 'f2', 'f1']);

    teclar(caixa(1), 'Escape');
    expect(status().some((t) => t?.includes('selecionada'))).toBe(false);
    // Sem sequência, Alt+dígito vale para a fala selecionada.
    teclar(caixa(1), '2', { altKey: true, code: 'Digit2' });
    expect(falantesDasFalas(emitidos.at(-1)!)).toEqual(['f2', 'f2', 'f2', 'f1']);
  });

  it('painel de falantes: contagem, novo falante, juntar, remover só sem falas e ir à próxima fala', () => {
    const { emitidos } = montar(quatro);
    expect(botao('Testemunha 2 falas')).toBeTruthy();
    fireEvent.click(botao('Próxima fala de Testemunha'));
    expect(document.activeElement).toBe(caixa(2));

    fireEvent.click(botao('+ Novo falante'));
    const nome = screen.getByRole('textbox', { name: 'Nome' });
    fireEvent.input(nome, { target: { value: ' Advogada ' } });
    fireEvent.click(botao('Adicionar'));
    expect(emitidos.at(-1)!.falantes!.at(-1)).toMatchObject({ nome: 'Advogada' });

    fireEvent.click(botao('Testemunha 2 falas'));
    expect(botao('Remover falante').disabled).toBe(true);
    fireEvent.change(screen.getByRole('combobox', { name: 'Juntar com…' }), { target: { value: 'f1' } });
    fireEvent.click(botao('Juntar'));
    expect(falantesDasFalas(emitidos.at(-1)!)).toEqual(['f1', 'f1', 'f1', 'f1']);
    expect(emitidos.at(-1)!.falantes!.map((f) => f.nome)).toEqual(['Juíza', 'Perito', 'Advogada']);
    expect(botao('Juíza 4 falas')).toBeTruthy();

    fireEvent.click(botao('Perito 0 falas'));
    fireEvent.click(botao('Remover falante'));
    expect(emitidos.at(-1)!.falantes!.map((f) => f.nome)).toEqual(['Juíza', 'Advogada']);
    // Ctrl+Z vale também de dentro do painel.
    teclar(botao('Juíza 4 falas'), 'z', { ctrlKey: true });
    expect(emitidos.at(-1)!.falantes!.map((f) => f.nome)).toEqual(['Juíza', 'Perito', 'Advogada']);
  });

  it('Ctrl+H: opções contam as ocorrências; Substituir troca a atual e vai à seguinte; Substituir todas é um passo', async () => {
    const { emitidos } = montar(quatro);
    fireEvent.input(screen.getByRole('searchbox', { name: 'Buscar no texto' }), { target: { value: 'sousa' } });
    await aposPintura();
    expect(status()).toContain('1 de 4 ocorrências');
    teclar(caixa(1), 'h', { ctrlKey: true });
    const substituto = screen.getByRole('textbox', { name: 'Substituir por' });
    expect(document.activeElement).toBe(substituto);
    fireEvent.click(screen.getByRole('checkbox', { name: 'Palavras inteiras' }));
    expect(status()).toContain('1 de 3 ocorrências');

    fireEvent.input(substituto, { target: { value: 'Souza' } });
    fireEvent.click(botao('Substituir'));
    expect(emitidos.at(-1)!.segmentos!.map((f) => f.texto)).toEqual([
      'O doutor Souza abriu.',
      'Sousa, doutor Sousa.',
      'Sousas presentes.',
      'Encerro.',
    ]);
    expect(status()).toContain('1 de 2 ocorrências');
    expect(linhaSelecionada()).toBe('s2');

    fireEvent.click(botao('Substituir todas'));
    expect(emitidos.at(-1)!.segmentos!.map((f) => [f.texto, f.conferido])).toEqual([
      ['O doutor Souza abriu.', false],
      ['Souza, doutor Souza.', false],
      ['Sousas presentes.', undefined],
      ['Encerro.', undefined],
    ]);
    expect(emitidos.at(-1)!.falantes).toBe(quatro.falantes);
    teclar(substituto, 'z', { ctrlKey: true });
    expect(emitidos.at(-1)!.segmentos![1]!.texto).toBe('Sousa, doutor Sousa.');
  });

  it('Ctrl+Shift+I insere [inaudível] no cursor, com espaço onde falta', () => {
    const { emitidos } = montar(quatro);
    const c = caixa(4);
    act(() => c.focus());
    c.setSelectionRange(7, 7);
    teclar(c, 'I', { ctrlKey: true, shiftKey: true });
    expect(emitidos.at(-1)!.segmentos![3]!.texto).toBe('Encerro [inaudível].');
    expect(caixa(4).selectionStart).toBe(19);
  });
});

describe('EditorDegravacao: palavras e audição', () => {
  const p = (t: string, inicio: number, confianca?: number) => ({ t, inicio, fim: inicio + 0.5, ...(confianca === undefined ? {} : { confianca }) });
  const comPalavras = documento([
    fala('s1', 'bom dia', { inicio: 0, fim: 2, palavras: [p('bom', 0, 0.9), p('dia', 1, 0.3)] }),
    fala('s2', 'sem tempos', { inicio: 2, fim: 4 }),
    fala('s3', 'réu presente', { inicio: 4, fim: 6, palavras: [p('réu', 4.2, 0.1), p('presente', 5, 0.95)] }),
  ]);

  it('F8 e Shift+F8 vão às palavras incertas em ordem, selecionam a palavra e tocam 1 s antes', () => {
    localStorage.clear();
    montar(comPalavras);
    expect(screen.getByText(/2 palavras incertas/)).toBeTruthy();
    const audio = document.querySelector('audio')!;
    act(() => caixa(1).focus());
    caixa(1).setSelectionRange(0, 0);
    teclar(caixa(1), 'F8');
    expect(document.activeElement).toBe(caixa(1));
    expect([caixa(1).selectionStart, caixa(1).selectionEnd]).toEqual([4, 7]);
    expect(audio.currentTime).toBe(0);
    teclar(caixa(1), 'F8');
    expect(document.activeElement).toBe(caixa(3));
    expect([caixa(3).selectionStart, caixa(3).selectionEnd]).toEqual([0, 3]);
    expect(audio.currentTime).toBeCloseTo(3.2);
    expect(HTMLMediaElement.prototype.play).toHaveBeenCalledTimes(2);
    teclar(caixa(3), 'F8', { shiftKey: true });
    expect(document.activeElement).toBe(caixa(1));

    // Desligar a marcação tira a contagem; o limite muda quais contam.
    fireEvent.input(screen.getByRole('spinbutton', { name: /Confiança abaixo de/ }), { target: { value: '0.2' } });
    expect(screen.getByText(/1 palavra incerta/)).toBeTruthy();
  });

  it('repetir a fala volta ao começo dela ao passar do fim, e não mexe enquanto outra fala toca', () => {
    montar(comPalavras);
    const audio = document.querySelector('audio')!;
    act(() => caixa(3).focus());
    fireEvent.click(screen.getByRole('checkbox', { name: 'Repetir a fala' }));
    act(() => void audio.dispatchEvent(new Event('play')));
    for (const [posicao, esperada] of [
      [1, 1],
      [5.5, 5.5],
      [6.1, 4],
    ] as const) {
      audio.currentTime = posicao;
      fireEvent.timeUpdate(audio);
      expect(audio.currentTime, `em ${posicao} s`).toBe(esperada);
    }
    fireEvent.click(screen.getByRole('checkbox', { name: 'Repetir a fala' }));
    audio.currentTime = 6.1;
    fireEvent.timeUpdate(audio);
    expect(audio.currentTime).toBe(6.1);
  });

  it('Ctrl+clique numa palavra toca a partir dela; sem Ctrl, só põe o cursor', () => {
    montar(comPalavras);
    const audio = document.querySelector('audio')!;
    caixa(3).setSelectionRange(6, 6);
    fireEvent.click(caixa(3));
    expect(HTMLMediaElement.prototype.play).not.toHaveBeenCalled();
    fireEvent.click(caixa(3), { ctrlKey: true });
    expect(audio.currentTime).toBe(5);
    expect(HTMLMediaElement.prototype.play).toHaveBeenCalledTimes(1);
  });

  it('corrigir uma palavra mantém os tempos das outras e ela deixa de ser incerta', () => {
    const { emitidos } = montar(comPalavras);
    fireEvent.input(caixa(1), { target: { value: 'bom dias' } });
    const palavras = emitidos.at(-1)!.segmentos![0]!.palavras!;
    expect(palavras[0]).toEqual(p('bom', 0, 0.9));
    expect(palavras[1]).toMatchObject({ t: 'dias' });
    expect(palavras[1]).not.toHaveProperty('confianca');
    expect(screen.getByText(/1 palavra incerta/)).toBeTruthy();
  });
});

describe('EditorDegravacao: a palavra ouvida', () => {
  it('só é marcada enquanto toca; a faixa acompanha cada posição, também dentro da mesma palavra', () => {
    const palavras = [
      { t: 'bom', inicio: 0, fim: 0.5 },
      { t: 'dia', inicio: 1, fim: 1.5 },
    ];
    montar(documento([fala('s1', 'bom dia', { inicio: 0, fim: 2, palavras })]));
    const ouvida = () => document.querySelector('.palavra-ouvida')?.textContent ?? null;
    expect(ouvida()).toBeNull();
    const audio = document.querySelector('audio')!;
    act(() => void audio.dispatchEvent(new Event('play')));
    audio.currentTime = 1.2;
    fireEvent.timeUpdate(audio);
    expect(ouvida()).toBe('dia');
    const faixa = screen.getByRole('slider', { name: 'Forma de onda da gravação' });
    expect(faixa.getAttribute('aria-valuenow')).toBe('1.2');
    audio.currentTime = 1.4;
    fireEvent.timeUpdate(audio);
    expect(faixa.getAttribute('aria-valuenow')).toBe('1.4');
    expect(ouvida()).toBe('dia');
    audio.currentTime = 0.1;
    fireEvent.timeUpdate(audio);
    expect(ouvida()).toBe('bom');
    act(() => void audio.dispatchEvent(new Event('pause')));
    expect(ouvida()).toBeNull();
  });
});
