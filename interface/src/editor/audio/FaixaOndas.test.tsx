// Faixa de ondas: clique busca, arrastar move o tempo, Ctrl+roda muda o zoom, teclas, avisos e desenho.
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FaixaOndas, PREPARANDO, type PropsFaixaOndas } from './FaixaOndas';
import type { EstadoPicos } from './picos';

// O jsdom não faz layout nem tem canvas: a faixa mede 1000 × 64 px e desenha num contexto que anota.
let desenhos: string[];
beforeEach(() => {
  desenhos = [];
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue({
    left: 0,
    top: 0,
    width: 1000,
    height: 64,
    right: 1000,
    bottom: 64,
    x: 0,
    y: 0,
    toJSON() {},
  });
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(function () {
    const pincel = {
      fillStyle: '',
      globalAlpha: 1,
      clearRect() {},
      fillRect() {
        desenhos.push(String(pincel.fillStyle));
      },
    };
    return pincel as unknown as CanvasRenderingContext2D;
  } as unknown as typeof HTMLCanvasElement.prototype.getContext);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const PRONTOS: EstadoPicos = {
  tipo: 'prontos',
  picos: { porSegundo: 200, minimos: new Int8Array(120_000).fill(-60), maximos: new Int8Array(120_000).fill(60) },
};

function montar(extra: Partial<PropsFaixaOndas> = {}) {
  const aoBuscar = vi.fn();
  const aoZoom = vi.fn();
  const props: PropsFaixaOndas = {
    picos: PRONTOS,
    tempoAtual: 100,
    duracao: 600,
    limites: [{ inicio: 95, fim: 105, cor: '#123456' }],
    zoom: 20,
    aoBuscar,
    aoZoom,
    ...extra,
  };
  const r = render(<FaixaOndas {...props} />);
  const faixa = screen.getByRole('slider', { name: 'Forma de onda da gravação' });
  return { ...r, faixa, aoBuscar, aoZoom, props };
}

describe('FaixaOndas', () => {
  it('um clique busca o ponto clicado da janela em volta do cursor', () => {
    const { faixa, aoBuscar } = montar();
    // Janela de 90 a 110 s em 1000 px: x = 250 é 95 s.
    fireEvent.mouseDown(faixa, { button: 0, clientX: 250 });
    fireEvent.mouseUp(window, { clientX: 251 });
    expect(aoBuscar).toHaveBeenCalledTimes(1);
    expect(aoBuscar.mock.calls[0]![0]).toBeCloseTo(95.02, 9);
    expect(document.activeElement).toBe(faixa);
  });

  it('arrastar leva o tempo junto com a onda e não busca de novo ao soltar', () => {
    const { faixa, aoBuscar } = montar();
    fireEvent.mouseDown(faixa, { button: 0, clientX: 500 });
    fireEvent.mouseMove(window, { clientX: 502 }); // ainda é um clique
    expect(aoBuscar).not.toHaveBeenCalled();
    fireEvent.mouseMove(window, { clientX: 600 });
    fireEvent.mouseMove(window, { clientX: 300 });
    fireEvent.mouseUp(window, { clientX: 300 });
    // 100 px para a direita são 2 s para trás; 200 px para a esquerda, 4 s para a frente.
    expect(aoBuscar.mock.calls.map(([t]) => t)).toEqual([98, 104]);
    // Soltar encerra o arrasto: mover depois não busca.
    fireEvent.mouseMove(window, { clientX: 900 });
    expect(aoBuscar).toHaveBeenCalledTimes(2);
  });

  it('a busca não sai da gravação', () => {
    const { faixa, aoBuscar } = montar({ tempoAtual: 1 });
    fireEvent.mouseDown(faixa, { button: 0, clientX: 500 });
    fireEvent.mouseMove(window, { clientX: 900 });
    fireEvent.mouseUp(window, { clientX: 900 });
    expect(aoBuscar).toHaveBeenLastCalledWith(0);
  });

  it('Ctrl+roda aproxima e afasta dentro dos limites; a roda sozinha fica com a página', () => {
    const { faixa, aoZoom, rerender, props } = montar();
    const rodar = (deltaY: number, ctrlKey: boolean) => {
      const e = new WheelEvent('wheel', { deltaY, ctrlKey, bubbles: true, cancelable: true });
      faixa.dispatchEvent(e);
      return e.defaultPrevented;
    };
    expect(rodar(100, true)).toBe(true);
    expect(aoZoom).toHaveBeenLastCalledWith(25);
    expect(rodar(-100, true)).toBe(true);
    expect(aoZoom).toHaveBeenLastCalledWith(16);
    expect(rodar(-100, false)).toBe(false);
    expect(aoZoom).toHaveBeenCalledTimes(2);
    // No menor zoom, aproximar mais não pede nada; no maior (a gravação inteira), afastar também não.
    rerender(<FaixaOndas {...props} zoom={2} />);
    rodar(-100, true);
    rerender(<FaixaOndas {...props} zoom={600} />);
    rodar(100, true);
    expect(aoZoom).toHaveBeenCalledTimes(2);
  });

  it('setas buscam um décimo da janela e + e - mudam o zoom; com Ctrl a tecla fica com o editor', () => {
    const { faixa, aoBuscar, aoZoom } = montar();
    fireEvent.keyDown(faixa, { key: 'ArrowRight' });
    fireEvent.keyDown(faixa, { key: 'ArrowLeft' });
    fireEvent.keyDown(faixa, { key: 'End' });
    fireEvent.keyDown(faixa, { key: 'ArrowRight', ctrlKey: true });
    expect(aoBuscar.mock.calls.map(([t]) => t)).toEqual([102, 98, 600]);
    fireEvent.keyDown(faixa, { key: '+' });
    fireEvent.keyDown(faixa, { key: '-' });
    expect(aoZoom.mock.calls.map(([z]) => z)).toEqual([16, 25]);
    expect(faixa.getAttribute('aria-valuetext')).toBe('00:01:40, 20 segundos visíveis');
  });

  it('mostra que os picos estão sendo preparados, e o motivo quando não há picos', () => {
    const { rerender, props } = montar({ picos: { tipo: 'carregando' } });
    expect(screen.getByRole('status').textContent).toBe(PREPARANDO);
    rerender(<FaixaOndas {...props} picos={{ tipo: 'indisponivel', motivo: 'A gravação não foi encontrada.' }} />);
    expect(screen.getByRole('status').textContent).toBe('A gravação não foi encontrada.');
    rerender(<FaixaOndas {...props} picos={PRONTOS} />);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('desenha a onda, as falas e o cursor; sem picos, só as falas e o cursor', () => {
    const { rerender, props } = montar();
    expect(desenhos).toContain('#123456');
    const comOnda = desenhos.length;
    desenhos = [];
    rerender(<FaixaOndas {...props} picos={{ tipo: 'carregando' }} />);
    expect(desenhos).toContain('#123456');
    expect(desenhos.length).toBeLessThan(comOnda - 900);
  });
});
