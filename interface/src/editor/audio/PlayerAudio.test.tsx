// Player: controles sem fonte, tocar/pausar, limites da busca, duração da mídia, velocidade e erros.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PlayerAudio, SEM_GRAVACAO, type AlcaPlayer } from './PlayerAudio';

// Mídia falsa por cima do elemento do jsdom: estado de pausa, duração e resposta de play().
let pausado = true;
let recusarPlay = false;
beforeEach(() => {
  pausado = true;
  recusarPlay = false;
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(function (this: HTMLMediaElement) {
    if (recusarPlay) return Promise.reject(new Error('NotAllowedError'));
    pausado = false;
    this.dispatchEvent(new Event('play'));
    return Promise.resolve();
  });
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(function (this: HTMLMediaElement) {
    pausado = true;
    this.dispatchEvent(new Event('pause'));
  });
  vi.spyOn(HTMLMediaElement.prototype, 'paused', 'get').mockImplementation(() => pausado);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function montar(fonte = '/audio/abc', duracaoDocumento = 100) {
  const alca = createRef<AlcaPlayer>();
  const onPosicao = vi.fn();
  const r = render(<PlayerAudio ref={alca} fonte={fonte} duracaoDocumento={duracaoDocumento} onPosicao={onPosicao} />);
  const audio = r.container.querySelector('audio')!;
  const definirDuracao = (d: number) => {
    Object.defineProperty(audio, 'duration', { value: d, configurable: true });
    fireEvent.loadedMetadata(audio);
  };
  const refazer = (novaFonte: string, novaDuracao = duracaoDocumento) =>
    r.rerender(<PlayerAudio ref={alca} fonte={novaFonte} duracaoDocumento={novaDuracao} onPosicao={onPosicao} />);
  return { alca: () => alca.current!, onPosicao, audio, definirDuracao, refazer };
}

const slider = () => screen.getByRole('slider', { name: 'Posição do áudio' }) as HTMLInputElement;

describe('PlayerAudio', () => {
  it('sem fonte desabilita os controles, diz por quê e mostra a duração do documento', () => {
    const { refazer } = montar('', 3725);
    expect(screen.getByRole('status').textContent).toBe(SEM_GRAVACAO);
    for (const nome of ['Voltar 5 s', 'Tocar', 'Avançar 5 s']) {
      expect((screen.getByRole('button', { name: nome }) as HTMLButtonElement).disabled).toBe(true);
    }
    expect(slider().disabled).toBe(true);
    expect(screen.getByText('01:02:05')).toBeTruthy();
    refazer('/audio/abc');
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('alterna entre tocar e pausar seguindo os eventos da mídia', async () => {
    const { alca } = montar();
    fireEvent.click(screen.getByRole('button', { name: 'Tocar' }));
    expect(screen.getByRole('button', { name: 'Pausar' }).textContent).toBe('⏸ Pausar');
    act(() => alca().alternar());
    expect(screen.getByRole('button', { name: 'Tocar' }).textContent).toBe('▶ Tocar');
  });

  it('mostra a recusa do play e a limpa no próximo pedido', async () => {
    const { alca } = montar();
    recusarPlay = true;
    await act(async () => alca().alternar());
    expect(screen.getByRole('alert').textContent).toBe(
      'Não foi possível tocar o áudio. Escolha um arquivo disponível e tente novamente.',
    );
    recusarPlay = false;
    await act(async () => alca().alternar());
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('limita as buscas ao intervalo e informa cada alvo', () => {
    const { alca, audio, onPosicao, definirDuracao } = montar('/audio/abc', 100);
    act(() => alca().irPara(3));
    act(() => alca().deslocar(-5));
    expect(audio.currentTime).toBe(0);
    act(() => alca().irPara(500));
    expect(audio.currentTime).toBe(100);
    act(() => alca().irPara(Number.NaN));
    expect(onPosicao.mock.calls.map((c) => c[0])).toEqual([0, 3, 0, 100]);

    definirDuracao(40.5);
    expect(slider().max).toBe('40.5');
    act(() => alca().deslocar(+5));
    expect(audio.currentTime).toBe(40.5);
  });

  it('irPara com tocar começa a reprodução', () => {
    const { alca } = montar();
    act(() => alca().irPara(12, true));
    expect(HTMLMediaElement.prototype.play).toHaveBeenCalled();
    expect(screen.getByText('00:00:12')).toBeTruthy();
  });

  it('a velocidade sobrevive à troca de fonte e a posição volta a 0', () => {
    const { alca, audio, onPosicao, definirDuracao, refazer } = montar();
    fireEvent.change(screen.getByRole('combobox', { name: 'Velocidade' }), { target: { value: '1.5' } });
    expect(audio.playbackRate).toBe(1.5);
    definirDuracao(50);
    act(() => alca().irPara(20));
    refazer('/audio/outro');
    expect(onPosicao).toHaveBeenLastCalledWith(0);
    expect(slider().max).toBe('100');
    audio.playbackRate = 1;
    definirDuracao(60);
    expect(audio.playbackRate).toBe(1.5);
    expect((screen.getByRole('combobox', { name: 'Velocidade' }) as HTMLSelectElement).value).toBe('1.5');
    expect(screen.getByRole('option', { name: '1,5×' })).toBeTruthy();
  });

  it('a duração do documento só vale enquanto a mídia não informou a sua', () => {
    const { definirDuracao, refazer } = montar('/audio/abc', 100);
    refazer('/audio/abc', 120);
    expect(slider().max).toBe('120');
    definirDuracao(90);
    refazer('/audio/abc', 130);
    expect(slider().max).toBe('90');
  });

  it('um erro da mídia vira alerta só quando há fonte', () => {
    const { audio, refazer } = montar();
    fireEvent.error(audio);
    expect(screen.getByRole('alert').textContent).toBe(
      'Não foi possível abrir o áudio. Confira o formato e escolha outro arquivo.',
    );
    refazer('');
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.error(audio);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('PlayerAudio: retomar e velocidade', () => {
  it('retomar depois de uma pausa volta N segundos; depois de um salto, toca exatamente de onde o salto deixou', () => {
    const alca = createRef<AlcaPlayer>();
    const r = render(<PlayerAudio ref={alca} fonte="/audio/abc" duracaoDocumento={100} onPosicao={() => {}} voltarAoRetomarS={2} />);
    const audio = r.container.querySelector('audio')!;
    act(() => alca.current!.irPara(10, true));
    expect(audio.currentTime).toBe(10);
    audio.currentTime = 15;
    act(() => alca.current!.alternar());
    act(() => alca.current!.alternar());
    expect(audio.currentTime).toBe(13);

    act(() => alca.current!.alternar());
    act(() => alca.current!.deslocar(5));
    act(() => alca.current!.alternar());
    expect(audio.currentTime).toBe(18);
  });

  it('a velocidade vem de fora, vai ao elemento e o seletor pede a troca', () => {
    const aoMudar = vi.fn();
    const r = render(<PlayerAudio fonte="/audio/abc" duracaoDocumento={100} onPosicao={() => {}} velocidade={1.5} aoMudarVelocidade={aoMudar} />);
    const audio = r.container.querySelector('audio')!;
    expect(audio.playbackRate).toBe(1.5);
    const seletor = screen.getByRole('combobox', { name: 'Velocidade' }) as HTMLSelectElement;
    expect([...seletor.options].map((o) => o.textContent)).toEqual(['0,5×', '0,75×', '1×', '1,25×', '1,5×', '1,75×', '2×']);
    fireEvent.change(seletor, { target: { value: '0.5' } });
    expect(aoMudar).toHaveBeenCalledWith(0.5);
  });
});
