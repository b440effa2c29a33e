// Fila de trabalhos na tela inicial: conteúdo de cada linha, ações, contagem e estado vazio.
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import type { TrabalhoLocal } from '../comum/tipos';
import { estadoFalso } from './ponteFalsa';
import { montarAplicativo } from './testeAplicativo';

afterEach(() => {
  cleanup();
  delete globalThis.verbeta;
});

const trabalhos: TrabalhoLocal[] = [
  { id: 'a', titulo: 'Oitiva', estado: 'enviando', progresso: 0.456, estimativaS: 75, mensagem: 'Reenviando parte 3.' },
  { id: 'b', titulo: 'Depoimento', estado: 'erro', progresso: 0.2, mensagem: 'O servidor recusou o arquivo.' },
  { id: 'c', titulo: 'Entrevista', estado: 'pronto', progresso: 1, documentoId: 'doc-c' },
  { id: 'd', titulo: 'Sessão', estado: 'cancelado', progresso: 0.1 },
];

function linha(titulo: string) {
  const fila = screen.getByRole('region', { name: 'Fila de trabalhos' });
  const item = within(fila)
    .getAllByRole('listitem')
    .find((li) => li.textContent?.includes(titulo));
  if (!item) throw new Error(`linha ${titulo} ausente`);
  return item;
}

function botoes(item: HTMLElement) {
  return within(item)
    .queryAllByRole('button')
    .map((b) => b.textContent);
}

describe('linhas da fila', () => {
  it('cada estado mostra seu status, progresso, mensagem, selo e ações', async () => {
    await montarAplicativo({}, estadoFalso({ trabalhos }));
    expect(screen.getByText('4 trabalhos')).toBeTruthy();

    const ativa = linha('Oitiva');
    expect(ativa.textContent).toContain('Enviando áudio · estimativa de 00:01:15');
    expect(within(ativa).getByRole('progressbar', { name: 'Progresso de Oitiva' })).toHaveProperty('value', 0.456);
    expect(within(ativa).getByText('Reenviando parte 3.').className).toContain('aviso');
    expect(within(ativa).getByText('46%')).toBeTruthy();
    expect(botoes(ativa)).toEqual(['Cancelar']);

    const erro = linha('Depoimento');
    expect(erro.textContent).toContain('Precisa de atenção');
    expect(within(erro).queryByRole('progressbar')).toBeNull();
    expect(within(erro).getByText('Erro')).toBeTruthy();
    expect(within(erro).getByText('O servidor recusou o arquivo.').className).toContain('erro');
    expect(botoes(erro)).toEqual(['Tentar novamente']);

    const pronta = linha('Entrevista');
    expect(pronta.textContent).toContain('Pronto para abrir');
    expect(pronta.textContent).not.toContain('%');
    expect(botoes(pronta)).toEqual(['Abrir documento']);

    expect(botoes(linha('Sessão'))).toEqual(['Tentar novamente']);
  });

  it('os botões chamam o núcleo com o id do trabalho e renovam o estado', async () => {
    const ponte = await montarAplicativo({}, estadoFalso({ trabalhos }));
    fireEvent.click(within(linha('Oitiva')).getByRole('button', { name: 'Cancelar' }));
    await waitFor(() => expect(ponte.chamadasDe('cancelar')).toEqual([['a']]));
    fireEvent.click(within(linha('Depoimento')).getByRole('button', { name: 'Tentar novamente' }));
    await waitFor(() => expect(ponte.chamadasDe('repetir')).toEqual([['b']]));
    await waitFor(() => expect(ponte.chamadasDe('estado')).toHaveLength(3));
  });

  it('sem trabalhos mostra o convite; um trabalho conta no singular', async () => {
    const ponte = await montarAplicativo({}, estadoFalso({ trabalhos: null }));
    expect(screen.getByText('0 trabalhos')).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'A primeira transcrição começa com um arquivo' })).toBeTruthy();
    act(() => ponte.emitir('estado', estadoFalso({ trabalhos: trabalhos.slice(0, 1) })));
    expect(screen.getByText('1 trabalho')).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'A primeira transcrição começa com um arquivo' })).toBeNull();
  });
});
