// Faixa da forma de onda em volta do cursor: clique busca, arrastar move, Ctrl+roda aproxima ou afasta.
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent as EventoTecla,
  type MouseEvent as EventoMouse,
} from 'react';
import { formatarTempo } from '../tempo';
import { desenharFaixa, inicioDaJanela, type CoresFaixa, type LimiteFala } from './desenhoFaixa';
import type { EstadoPicos } from './picos';
import './faixaOndas.css';

export type { LimiteFala } from './desenhoFaixa';

export interface PropsFaixaOndas {
  picos: EstadoPicos;
  tempoAtual: number;
  duracao: number;
  /** Início e fim de cada fala com a cor do seu falante. */
  limites: readonly LimiteFala[];
  /** Segundos visíveis na faixa. */
  zoom: number;
  aoBuscar: (segundos: number) => void;
  aoZoom: (segundosVisiveis: number) => void;
}

export const ZOOM_MINIMO = 2;
/** O maior zoom: a gravação inteira (ao menos um minuto). */
export function zoomMaximo(duracao: number): number {
  return Math.max(60, Number.isFinite(duracao) ? duracao : 0);
}
export const PREPARANDO = 'Preparando a forma de onda...';
// Distância em pixels a partir da qual apertar e mover é arrastar, não clicar.
const ARRASTO = 4;
const PASSO_ZOOM = 1.25;

const VARIAVEIS_CORES: Record<keyof CoresFaixa, string> = {
  fundo: '--vbt-papel',
  onda: '--vbt-texto-suave',
  centro: '--vbt-borda',
  cursor: '--vbt-destaque',
};
const RESERVA: CoresFaixa = { fundo: '#fff', onda: '#5e6f7d', centro: '#d7e0e5', cursor: '#176b64' };

function limitar(valor: number, minimo: number, maximo: number): number {
  return Math.min(Math.max(valor, minimo), maximo);
}

export const FaixaOndas = memo(function FaixaOndas({ picos, tempoAtual, duracao, limites, zoom, aoBuscar, aoZoom }: PropsFaixaOndas) {
  const caixaRef = useRef<HTMLDivElement>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [tamanho, setTamanho] = useState({ largura: 0, altura: 0 });
  // Muda quando o sistema troca entre claro e escuro: as cores lidas das variáveis ficam velhas.
  const [tema, setTema] = useState(0);
  const coresGuardadas = useRef(new Map<string, string>());
  const segundosVisiveis = limitar(zoom, ZOOM_MINIMO, zoomMaximo(duracao));
  const inicioS = inicioDaJanela(tempoAtual, segundosVisiveis, duracao);
  // Os ouvintes nativos (roda, arrasto) leem sempre os valores atuais.
  const atual = useRef({ inicioS, segundosVisiveis, tempoAtual, duracao, aoBuscar, aoZoom });
  atual.current = { inicioS, segundosVisiveis, tempoAtual, duracao, aoBuscar, aoZoom };

  useLayoutEffect(() => {
    const caixa = caixaRef.current;
    if (!caixa) return;
    const medir = () => {
      const r = caixa.getBoundingClientRect();
      setTamanho((t) => (t.largura === r.width && t.altura === r.height ? t : { largura: r.width, altura: r.height }));
    };
    medir();
    if (typeof ResizeObserver === 'undefined') return;
    const observador = new ResizeObserver(medir);
    observador.observe(caixa);
    return () => observador.disconnect();
  }, []);

  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return;
    const escuro = window.matchMedia('(prefers-color-scheme: dark)');
    const mudou = () => {
      coresGuardadas.current.clear();
      setTema((n) => n + 1);
    };
    escuro.addEventListener('change', mudou);
    return () => escuro.removeEventListener('change', mudou);
  }, []);

  // O canvas não entende var(--...): o valor é lido do estilo do próprio canvas e guardado até o tema mudar.
  const lerCor = useCallback((cor: string, reserva: string): string => {
    const guardada = coresGuardadas.current.get(cor);
    if (guardada !== undefined) return guardada;
    const variavel = /^var\((--[\w-]+)\)$/.exec(cor.trim())?.[1];
    let resolvida = cor;
    if (variavel) resolvida = canvasRef.current ? getComputedStyle(canvasRef.current).getPropertyValue(variavel).trim() : '';
    if (!resolvida) resolvida = reserva;
    coresGuardadas.current.set(cor, resolvida);
    return resolvida;
  }, []);
  const resolverCor = useCallback((cor: string) => lerCor(cor, RESERVA.onda), [lerCor]);

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas || tamanho.largura <= 0 || tamanho.altura <= 0) return;
    const escala = window.devicePixelRatio || 1;
    const largura = Math.round(tamanho.largura * escala);
    const altura = Math.round(tamanho.altura * escala);
    if (canvas.width !== largura) canvas.width = largura;
    if (canvas.height !== altura) canvas.height = altura;
    const pincel = canvas.getContext('2d');
    if (!pincel) return;
    const cores = {} as CoresFaixa;
    for (const chave of Object.keys(VARIAVEIS_CORES) as (keyof CoresFaixa)[]) {
      cores[chave] = lerCor(`var(${VARIAVEIS_CORES[chave]})`, RESERVA[chave]);
    }
    desenharFaixa(
      pincel,
      picos.tipo === 'prontos' ? picos.picos : null,
      limites,
      { largura, altura, escala, inicioS, segundosVisiveis, tempoAtual },
      cores,
      resolverCor,
    );
  }, [picos, limites, tamanho, inicioS, segundosVisiveis, tempoAtual, tema, lerCor, resolverCor]);

  // Ctrl+roda: o ouvinte nativo não é passivo, para impedir o zoom da página.
  useEffect(() => {
    const caixa = caixaRef.current;
    if (!caixa) return;
    const aoRodar = (e: WheelEvent) => {
      if (!e.ctrlKey || e.deltaY === 0) return;
      e.preventDefault();
      const { segundosVisiveis: visiveis, duracao: total } = atual.current;
      const novo = limitar(e.deltaY > 0 ? visiveis * PASSO_ZOOM : visiveis / PASSO_ZOOM, ZOOM_MINIMO, zoomMaximo(total));
      if (novo !== visiveis) atual.current.aoZoom(novo);
    };
    caixa.addEventListener('wheel', aoRodar, { passive: false });
    return () => caixa.removeEventListener('wheel', aoRodar);
  }, []);

  const buscar = (t: number) => atual.current.aoBuscar(limitar(t, 0, Math.max(0, atual.current.duracao)));

  // Apertar e soltar no lugar busca o ponto clicado; apertar e mover arrasta a onda (e o tempo) junto com o ponteiro.
  const aoApertar = (e: EventoMouse<HTMLDivElement>) => {
    if (e.button !== 0) return;
    const caixa = caixaRef.current;
    if (!caixa) return;
    e.preventDefault();
    caixa.focus();
    const largura = caixa.getBoundingClientRect().width;
    const esquerda = caixa.getBoundingClientRect().left;
    if (largura <= 0) return;
    const { inicioS: inicioAoApertar, segundosVisiveis: visiveis, tempoAtual: tempoAoApertar } = atual.current;
    const xInicial = e.clientX;
    let arrastando = false;
    const mover = (m: MouseEvent) => {
      const dx = m.clientX - xInicial;
      if (!arrastando && Math.abs(dx) < ARRASTO) return;
      arrastando = true;
      buscar(tempoAoApertar - (dx * visiveis) / largura);
    };
    const soltar = (s: MouseEvent) => {
      window.removeEventListener('mousemove', mover);
      window.removeEventListener('mouseup', soltar);
      if (!arrastando) buscar(inicioAoApertar + ((s.clientX - esquerda) * visiveis) / largura);
    };
    window.addEventListener('mousemove', mover);
    window.addEventListener('mouseup', soltar);
  };

  const aoTeclar = (e: EventoTecla<HTMLDivElement>) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const passo = segundosVisiveis / 10;
    const acoes: Record<string, () => void> = {
      ArrowLeft: () => buscar(tempoAtual - passo),
      ArrowRight: () => buscar(tempoAtual + passo),
      PageUp: () => buscar(tempoAtual - segundosVisiveis),
      PageDown: () => buscar(tempoAtual + segundosVisiveis),
      Home: () => buscar(0),
      End: () => buscar(duracao),
      '+': () => aoZoom(limitar(segundosVisiveis / PASSO_ZOOM, ZOOM_MINIMO, zoomMaximo(duracao))),
      '-': () => aoZoom(limitar(segundosVisiveis * PASSO_ZOOM, ZOOM_MINIMO, zoomMaximo(duracao))),
    };
    const acao = acoes[e.key];
    if (!acao) return;
    e.preventDefault();
    acao();
  };

  const aviso = picos.tipo === 'carregando' ? PREPARANDO : picos.tipo === 'indisponivel' ? picos.motivo : '';
  return (
    <div className="faixa-ondas">
      <div
        ref={caixaRef}
        className="faixa-ondas-area"
        role="slider"
      tabIndex={0}
      aria-label="Forma de onda da gravação"
      aria-valuemin={0}
      aria-valuemax={Math.max(0, duracao)}
      aria-valuenow={Math.min(Math.max(0, tempoAtual), Math.max(0, duracao))}
      aria-valuetext={`${formatarTempo(tempoAtual)}, ${Math.round(segundosVisiveis)} segundos visíveis`}
      title="Clique para ir ao ponto, arraste para mover, Ctrl+roda para aproximar ou afastar"
      onMouseDown={aoApertar}
      onKeyDown={aoTeclar}
      >
        <canvas ref={canvasRef} className="faixa-ondas-canvas" aria-hidden="true" />
      </div>
      {aviso && (
        <p className={picos.tipo === 'indisponivel' ? 'faixa-ondas-aviso faixa-ondas-erro' : 'faixa-ondas-aviso'} role="status">
          {aviso}
        </p>
      )}
    </div>
  );
});
