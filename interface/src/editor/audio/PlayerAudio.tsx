// Player da gravação: tocar/pausar, saltos de 5 s, barra de posição e velocidade, comandado também pelo editor.
import { memo, useCallback, useEffect, useImperativeHandle, useLayoutEffect, useRef, useState, type Ref } from 'react';
import { formatarTempo } from '../tempo';
import { VELOCIDADES } from './preferenciasAudicao';

export interface AlcaPlayer {
  alternar(): void;
  irPara(segundos: number, tocar?: boolean): void;
  deslocar(segundos: number): void;
}

interface Props {
  fonte: string;
  duracaoDocumento: number;
  onPosicao: (segundos: number) => void;
  /** O documento ainda está chegando: sem fonte, mas também sem o aviso de gravação ausente. */
  aguardando?: boolean;
  velocidade?: number;
  aoMudarVelocidade?: (velocidade: number) => void;
  /** Ao retomar com tocar/pausar depois de uma pausa, volta estes segundos; um salto vai exatamente aonde diz. */
  voltarAoRetomarS?: number;
  /** Avisa quando começa e quando para de tocar (a palavra ouvida só é marcada tocando). */
  aoMudarTocando?: (tocando: boolean) => void;
  ref?: Ref<AlcaPlayer>;
}

const ERRO_TOCAR = 'Não foi possível tocar o áudio. Escolha um arquivo disponível e tente novamente.';
const ERRO_POSICAO = 'O áudio ainda não está disponível. Aguarde o carregamento ou escolha outro arquivo.';
export const SEM_GRAVACAO =
  'Gravação não encontrada neste computador: o texto pode ser conferido sem o áudio.';
const ERRO_ABRIR = 'Não foi possível abrir o áudio. Confira o formato e escolha outro arquivo.';

function rotuloVelocidade(taxa: number): string {
  return `${String(taxa).replace('.', ',')}×`;
}

export const PlayerAudio = memo(function PlayerAudio(props: Props) {
  const { fonte, duracaoDocumento, onPosicao, aguardando, ref } = props;
  const { velocidade = 1, aoMudarVelocidade, voltarAoRetomarS = 0, aoMudarTocando } = props;
  const audioRef = useRef<HTMLAudioElement>(null);
  const [posicao, setPosicao] = useState(0);
  const [duracao, setDuracao] = useState(duracaoDocumento);
  const [tocando, setTocando] = useState(false);
  const [taxaPropria, setTaxaPropria] = useState(velocidade);
  const taxa = aoMudarVelocidade ? velocidade : taxaPropria;
  // Houve um salto desde a última pausa: retomar então toca de onde o salto deixou.
  const saltouDesdePausa = useRef(true);
  const [erro, setErro] = useState('');
  // Depois que a mídia informa uma duração finita, ela vale até a fonte mudar.
  const duracaoMidia = useRef<number | null>(null);
  // Os comandos do editor leem sempre os valores atuais, sem mudar de identidade.
  const atual = useRef({ fonte, duracao, onPosicao, voltarAoRetomarS });
  atual.current = { fonte, duracao, onPosicao, voltarAoRetomarS };

  useLayoutEffect(() => {
    duracaoMidia.current = null;
    const audio = audioRef.current;
    if (audio && !audio.paused) audio.pause();
    setPosicao(0);
    setDuracao(duracaoDocumento);
    setTocando(false);
    setErro('');
    atual.current.onPosicao(0);
    // Só a troca de fonte reinicia; a duração do documento é seguida pelo efeito abaixo.
  }, [fonte]);

  useEffect(() => {
    if (duracaoMidia.current === null) setDuracao(duracaoDocumento);
  }, [duracaoDocumento]);

  const tocar = useCallback(() => {
    const audio = audioRef.current;
    if (!atual.current.fonte || !audio) return;
    setErro('');
    try {
      Promise.resolve(audio.play()).catch(() => setErro(ERRO_TOCAR));
    } catch {
      setErro(ERRO_TOCAR);
    }
  }, []);

  const buscar = useCallback(
    (alvo: number, tocarDepois: boolean) => {
      const audio = audioRef.current;
      if (!Number.isFinite(alvo) || !audio) return;
      const limite = Number.isFinite(audio.duration) ? audio.duration : atual.current.duracao;
      const t = Math.min(Math.max(alvo, 0), Math.max(0, limite));
      try {
        audio.currentTime = t;
      } catch {
        setErro(ERRO_POSICAO);
      }
      saltouDesdePausa.current = true;
      setPosicao(t);
      atual.current.onPosicao(t);
      if (tocarDepois) tocar();
    },
    [tocar],
  );

  const alternar = useCallback(() => {
    const audio = audioRef.current;
    if (audio && !audio.paused) return audio.pause();
    const recuo = atual.current.voltarAoRetomarS;
    if (audio && !saltouDesdePausa.current && recuo > 0) {
      const t = Math.max(0, audio.currentTime - recuo);
      audio.currentTime = t;
      setPosicao(t);
      atual.current.onPosicao(t);
    }
    tocar();
  }, [tocar]);

  useImperativeHandle(
    ref,
    () => ({
      alternar,
      irPara(segundos: number, tocarDepois = false) {
        buscar(segundos, tocarDepois);
      },
      deslocar(segundos: number) {
        const audio = audioRef.current;
        if (audio) buscar(audio.currentTime + segundos, false);
      },
    }),
    [alternar, buscar],
  );

  const aoCarregarMetadados = () => {
    const audio = audioRef.current;
    if (!audio) return;
    if (Number.isFinite(audio.duration)) {
      duracaoMidia.current = audio.duration;
      setDuracao(audio.duration);
    }
    audio.playbackRate = taxa;
  };

  const aoAtualizarTempo = () => {
    const audio = audioRef.current;
    if (!audio) return;
    setPosicao(audio.currentTime);
    onPosicao(audio.currentTime);
  };

  useEffect(() => {
    if (audioRef.current) audioRef.current.playbackRate = taxa;
  }, [taxa]);

  useEffect(() => aoMudarTocando?.(tocando), [tocando, aoMudarTocando]);

  // Tocando, a posição é lida a cada quadro: a palavra ouvida e a faixa acompanham sem os saltos de timeupdate.
  useEffect(() => {
    if (!tocando || typeof requestAnimationFrame === 'undefined') return;
    let quadro = requestAnimationFrame(function passo() {
      const audio = audioRef.current;
      if (audio) atual.current.onPosicao(audio.currentTime);
      quadro = requestAnimationFrame(passo);
    });
    return () => cancelAnimationFrame(quadro);
  }, [tocando]);

  const escolherTaxa = (valor: number) => {
    if (aoMudarVelocidade) aoMudarVelocidade(valor);
    else setTaxaPropria(valor);
  };

  const semFonte = !fonte;
  const fim = Math.max(0, duracao);
  return (
    <section className="player" aria-label="Player de áudio">
      <audio
        ref={audioRef}
        src={fonte || undefined}
        preload="auto"
        onPlay={() => setTocando(true)}
        onPause={() => {
          saltouDesdePausa.current = false;
          setTocando(false);
        }}
        onEnded={() => setTocando(false)}
        onError={() => {
          if (atual.current.fonte) setErro(ERRO_ABRIR);
        }}
        onLoadedMetadata={aoCarregarMetadados}
        onTimeUpdate={aoAtualizarTempo}
      />
      <div className="player-transporte">
        <button
          type="button"
          className="player-salto"
          aria-label="Voltar 5 s"
          title="Ctrl+←"
          disabled={semFonte}
          onClick={() => buscar((audioRef.current?.currentTime ?? 0) - 5, false)}
        >
          ↶ 5 s
        </button>
        <button
          type="button"
          className="player-principal"
          aria-label={tocando ? 'Pausar' : 'Tocar'}
          title="Ctrl+Espaço"
          disabled={semFonte}
          onClick={alternar}
        >
          {tocando ? '⏸ Pausar' : '▶ Tocar'}
        </button>
        <button
          type="button"
          className="player-salto"
          aria-label="Avançar 5 s"
          title="Ctrl+→"
          disabled={semFonte}
          onClick={() => buscar((audioRef.current?.currentTime ?? 0) + 5, false)}
        >
          5 s ↷
        </button>
      </div>
      <div className="player-linha-tempo">
        <div className="player-tempos">
          <span>{formatarTempo(posicao)}</span>
          <span>{formatarTempo(duracao)}</span>
        </div>
        <input
          type="range"
          aria-label="Posição do áudio"
          aria-valuetext={formatarTempo(posicao)}
          min={0}
          max={fim}
          step={0.1}
          value={Math.min(posicao, duracao)}
          disabled={semFonte}
          onChange={(e) => buscar(Number(e.currentTarget.value), false)}
        />
      </div>
      <label className="player-velocidade">
        <span>Velocidade</span>
        <select value={String(taxa)} onChange={(e) => escolherTaxa(Number(e.currentTarget.value))}>
          {VELOCIDADES.map((v) => (
            <option key={v} value={String(v)}>
              {rotuloVelocidade(v)}
            </option>
          ))}
        </select>
      </label>
      {semFonte && !aguardando && (
        <p className="player-aviso" role="status">
          {SEM_GRAVACAO}
        </p>
      )}
      {erro && (
        <p className="player-alerta" role="alert">
          {erro}
        </p>
      )}
    </section>
  );
});
