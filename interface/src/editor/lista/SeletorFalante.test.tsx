// Seletor de falante pelo teclado e pelo ponteiro: abre na escolha atual, percorre, escolhe, fecha sem escolher.
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SeletorFalante } from './SeletorFalante';

afterEach(cleanup);

const FALANTES = [
  { id: 'f1', nome: 'Juíza' },
  { id: 'f2', nome: 'Testemunha' },
  { id: 'f3', nome: 'Defensor' },
  { id: 'f4', nome: 'Tradutora' },
];

function montar(falanteId = 'f2') {
  const escolher = vi.fn();
  const aoTeclarFora = vi.fn();
  render(
    <div onKeyDown={(e) => aoTeclarFora(e.key)}>
      <SeletorFalante rotulo="Falante da fala 7" falanteId={falanteId} nome="x" falantes={FALANTES} desconhecido="Falante não identificado" desabilitado={false} escolher={escolher} />
    </div>,
  );
  const seletor = screen.getByRole('combobox', { name: 'Falante da fala 7' });
  seletor.focus();
  const tecla = (key: string, extra: object = {}) => fireEvent.keyDown(seletor, { key, ...extra });
  const ativa = () => document.getElementById(seletor.getAttribute('aria-activedescendant') ?? '')?.textContent ?? null;
  return { seletor, escolher, aoTeclarFora, tecla, ativa };
}

describe('SeletorFalante', () => {
  it('pelo teclado: abre na escolha atual, anda, escolhe com Enter e devolve o foco ao botão fechado', () => {
    const { seletor, escolher, tecla, ativa } = montar();
    tecla('ArrowDown');
    expect(seletor.getAttribute('aria-expanded')).toBe('true');
    expect(ativa()).toBe('Testemunha');
    tecla('ArrowDown');
    tecla('ArrowDown');
    tecla('ArrowDown');
    expect(ativa()).toBe('Tradutora');
    tecla('Home');
    expect(ativa()).toBe('Juíza');
    tecla('t');
    expect(ativa()).toBe('Testemunha');
    tecla('t');
    expect(ativa()).toBe('Tradutora');
    tecla('Enter');
    expect(escolher).toHaveBeenCalledWith('f4');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(document.activeElement).toBe(seletor);
  });

  it('Esc fecha sem escolher e não chega ao editor; fechado, Esc e Alt+↓ seguem para ele', () => {
    const { escolher, aoTeclarFora, tecla } = montar();
    tecla(' ');
    tecla('ArrowUp');
    tecla('Escape');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(escolher).not.toHaveBeenCalled();
    expect(aoTeclarFora).not.toHaveBeenCalled();
    tecla('Escape');
    tecla('ArrowDown', { altKey: true });
    expect(aoTeclarFora.mock.calls).toEqual([['Escape'], ['ArrowDown']]);
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('escolher o mesmo falante ou sair do botão não despacha nada; Tab escolhe a opção apontada', () => {
    const { seletor, escolher, tecla } = montar();
    tecla('Enter');
    tecla('Enter');
    expect(escolher).not.toHaveBeenCalled();
    fireEvent.click(seletor);
    fireEvent.blur(seletor);
    expect(screen.queryByRole('listbox')).toBeNull();
    tecla('End');
    tecla('Tab');
    expect(escolher).toHaveBeenCalledWith('f4');
  });

  it('a opção clicada é a escolhida, sem tirar o foco do botão', () => {
    const { seletor, escolher } = montar('f1');
    fireEvent.click(seletor);
    const opcao = screen.getByRole('option', { name: 'Defensor' });
    expect(fireEvent.mouseDown(opcao)).toBe(false);
    fireEvent.click(opcao);
    expect(escolher).toHaveBeenCalledWith('f3');
    expect(document.activeElement).toBe(seletor);
  });
});
