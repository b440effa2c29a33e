// Uma fala na lista: tempo, falante, ações, conferência e a caixa de texto que o revisor corrige.
import { memo, useId, useLayoutEffect, useMemo, useRef, useState, type CSSProperties, type KeyboardEvent, type MouseEvent } from 'react';
import type { Falante, Segmento } from '../../comum/tipos';
import type { AcaoEdicao } from '../modelo/acaoEdicao';
import { corFalante } from '../falantes/cores';
import { controlesFocaveis, type IrParaLinha } from './focaveis';
import type { MedidasEmLote } from './medidasEmLote';
import { RealceBusca } from '../busca/RealceBusca';
import { SeletorFalante } from './SeletorFalante';
import type { OpcoesBusca } from '../busca/localizar';
import { inserirMarcador } from './marcador';
import { MarcasPalavras } from '../audio/MarcasPalavras';
import { incerta, palavrasNoTexto } from '../audio/palavrasIncertas';
import { comandoDaLinha } from '../teclas';
import { formatarNumero, formatarTempo } from '../tempo';

export const FALANTE_DESCONHECIDO = 'Falante não identificado';

export interface PropsLinhaFala {
  fala: Segmento;
  falantes: readonly Falante[];
  indice: number;
  /** Número de falas do documento, ou -1 enquanto ele chega: então nada na linha pode ser mudado. */
  total: number;
  ativa: boolean;
  selecionada: boolean;
  /** Há uma busca ativa: o texto ganha a faixa de realce acima da caixa. */
  buscando: boolean;
  /** O que realçar nesta fala: a busca, ou '' quando a fala não tem ocorrência. */
  busca: string;
  opcoesBusca: OpcoesBusca;
  /** A fala está na sequência marcada (Shift+clique, Alt+Shift+↑/↓). */
  naSequencia: boolean;
  /** Limite de confiança das palavras incertas; negativo quando não são marcadas. */
  limiarIncerteza?: number;
  /** Palavra sob o áudio (só na fala ativa), ou -1. */
  palavraOuvida?: number;
  /** Mede a linha ao montar e acompanha a altura dela depois. */
  medidas: MedidasEmLote;
  irPara: IrParaLinha;
  despachar: (acao: AcaoEdicao) => void;
  selecionar: (id: string) => void;
  tocarEm: (segundos: number) => void;
  /** Shift+clique no cabeçalho: estende a sequência da fala selecionada até esta. */
  estenderAte: (id: string) => void;
}

export const LinhaFala = memo(function LinhaFala(props: PropsLinhaFala) {
  const { fala, falantes, indice, total, ativa, selecionada, buscando, busca, opcoesBusca, naSequencia, medidas, irPara } = props;
  const { despachar, selecionar, tocarEm, estenderAte, limiarIncerteza = -1, palavraOuvida = -1 } = props;
  const fundoRef = useRef<HTMLDivElement>(null);
  // As palavras no texto só são postas em posição quando a linha marca alguma (a ouvida, uma incerta) ou num
  // Ctrl+clique: a maioria das linhas que entram na vista não marca nenhuma.
  const temIncerta = limiarIncerteza >= 0 && (fala.palavras?.some((p) => incerta(p, limiarIncerteza)) ?? false);
  const marcaPalavras = palavraOuvida >= 0 || temIncerta;
  const palavras = useMemo(() => (marcaPalavras ? palavrasNoTexto(fala) : null), [fala, marcaPalavras]);
  const comMarcas =
    palavras !== null && palavras.length > 0 && (palavraOuvida >= 0 || palavras.some((p) => incerta(p.palavra, limiarIncerteza)));
  const raizRef = useRef<HTMLDivElement>(null);
  const caixaRef = useRef<HTMLTextAreaElement>(null);
  // Posição do cursor na caixa (UTF-16); começa em 0, e dividir em 0 não faz nada.
  const cursor = useRef(0);
  // Depois de inserir o marcador, o cursor vai para depois dele quando o texto novo chegar.
  const cursorPendente = useRef<number | null>(null);
  const idDescricao = useId();
  // As ações só aparecem com o ponteiro sobre a linha ou o foco dentro dela, e só então são montadas (e ficam até a
  // linha sair): os dois botões em cada linha que entra na vista eram perto de um quinto da montagem dela.
  const [acoesDaFala, setAcoesDaFala] = useState<string | null>(null);
  const comAcoes = acoesDaFala === fala.id;
  // Rolando, a linha passa a mostrar outra fala (a lista reaproveita as que saem da vista): o que ela guardava da
  // fala anterior não vale para a nova.
  const falaDaLinha = useRef(fala.id);
  if (falaDaLinha.current !== fala.id) {
    falaDaLinha.current = fala.id;
    cursor.current = 0;
    cursorPendente.current = null;
  }
  // A caixa rolada por dentro (um texto de mais de dez linhas): a fala seguinte começa do alto.
  const caixaRolada = useRef(false);
  useLayoutEffect(() => {
    if (!caixaRolada.current || !caixaRef.current) return;
    caixaRolada.current = false;
    caixaRef.current.scrollTop = 0;
  }, [fala.id]);

  const numero = indice + 1;
  const posicaoFalante = falantes.findIndex((f) => f.id === fala.falanteId);
  const falante = falantes[posicaoFalante];
  const nome = falante?.nome ?? FALANTE_DESCONHECIDO;
  const tempo = `[${formatarTempo(fala.inicio)}]`;
  const ultima = indice === total - 1;
  const somenteLeitura = total < 0;

  // A altura da caixa só depende do texto: a busca não a muda.
  useLayoutEffect(() => {
    const caixa = caixaRef.current;
    if (!caixa) return;
    medidas.ajustar(caixa);
    const pendente = cursorPendente.current;
    if (pendente !== null && caixa.value === fala.texto) {
      cursorPendente.current = null;
      caixa.setSelectionRange(pendente, pendente);
      cursor.current = pendente;
    }
  }, [fala.texto, medidas]);

  // Informa a altura ao montar, quando a posição ou o índice de alturas mudam, e a cada redimensionamento.
  useLayoutEffect(() => {
    const raiz = raizRef.current;
    if (!raiz) return;
    medidas.medir(raiz, indice);
    return medidas.observar(raiz, indice);
  }, [indice, medidas]);

  // Só com o foco na caixa: uma seleção de fora (um evento atrasado, a linha já com outra fala) não é do revisor.
  const lembrarCursor = () => {
    const caixa = caixaRef.current;
    if (caixa && caixa === document.activeElement) cursor.current = caixa.selectionStart;
  };

  const dividir = () =>
    despachar({ tipo: 'dividir', segmentoId: fala.id, cursor: cursor.current, novoId: crypto.randomUUID() });
  const juntar = () => despachar({ tipo: 'juntar', segmentoId: fala.id });
  // Ctrl+clique numa palavra com tempo: toca a partir dela.
  const aoClicarTexto = (e: MouseEvent<HTMLTextAreaElement>) => {
    if (!(e.ctrlKey || e.metaKey)) return;
    const posicao = e.currentTarget.selectionStart;
    const palavra = (palavras ?? palavrasNoTexto(fala)).find((p) => p.inicio <= posicao && posicao <= p.fim);
    if (palavra) tocarEm(palavra.palavra.inicio);
  };
  const marcar = () => {
    const caixa = caixaRef.current;
    if (!caixa || somenteLeitura) return;
    const { texto, cursor: depois } = inserirMarcador(caixa.value, caixa.selectionStart, caixa.selectionEnd);
    cursorPendente.current = depois;
    despachar({ tipo: 'editarTexto', segmentoId: fala.id, texto });
  };
  // Com Shift o foco fica onde estava: focar a linha a selecionaria e mudaria o começo da sequência.
  const aoApertarCabecalho = (e: MouseEvent) => {
    if (e.shiftKey) e.preventDefault();
  };
  // Com Shift, o cabeçalho marca a sequência em vez de tocar.
  const aoClicarCabecalho = (e: MouseEvent, tocar: boolean) => {
    if (e.shiftKey) {
      e.preventDefault();
      estenderAte(fala.id);
    } else if (tocar) {
      tocarEm(fala.inicio);
    }
  };

  const aoTeclar = (e: KeyboardEvent<HTMLDivElement>) => {
    const raiz = raizRef.current;
    if (!raiz) return;
    const controles = controlesFocaveis(raiz);
    const comando = comandoDaLinha(e, {
      primeiraLinha: indice === 0,
      ultimaLinha: ultima,
      focoNoPrimeiroControle: controles[0] === e.target,
      focoNoUltimoControle: controles.at(-1) === e.target,
    });
    if (comando === null) return;
    e.preventDefault();
    switch (comando) {
      case 'dividir':
        return dividir();
      case 'juntar':
        return juntar();
      case 'marcador':
        return marcar();
      case 'proximaLinha':
        return irPara(indice + 1, 'primeiro');
      case 'linhaAnterior':
        return irPara(indice - 1, 'ultimo');
      default: {
        const nunca: never = comando;
        return nunca;
      }
    }
  };

  const classes = [
    'linha-fala',
    ativa && 'linha-fala--ativa',
    selecionada && !ativa && 'linha-fala--selecionada',
    fala.conferido === true && 'linha-fala--conferida',
    naSequencia && 'linha-fala--sequencia',
  ];
  return (
    <div
      ref={raizRef}
      role="listitem"
      className={classes.filter(Boolean).join(' ')}
      aria-label={`Fala ${numero}, ${nome}, ${tempo}`}
      aria-current={ativa ? 'true' : undefined}
      aria-posinset={numero}
      aria-setsize={total}
      data-fala-id={fala.id}
      data-indice={indice}
      style={{ '--vbt-cor-falante': corFalante(posicaoFalante) } as CSSProperties}
      onFocus={() => {
        setAcoesDaFala(fala.id);
        selecionar(fala.id);
      }}
      onMouseEnter={() => setAcoesDaFala(fala.id)}
      onKeyDown={aoTeclar}
    >
      <div className="linha-cabecalho">
        <button type="button" className="linha-tempo" aria-label={`Ouvir ${nome} em ${tempo}`} onMouseDown={aoApertarCabecalho} onClick={(e) => aoClicarCabecalho(e, true)}>
          {tempo}
        </button>
        <span className="linha-ponto" aria-hidden="true" />
        <SeletorFalante
          rotulo={`Falante da fala ${numero}`}
          falanteId={fala.falanteId}
          nome={nome}
          falantes={falantes}
          desconhecido={FALANTE_DESCONHECIDO}
          desabilitado={somenteLeitura}
          escolher={(falanteId) => despachar({ tipo: 'trocarFalante', segmentoId: fala.id, falanteId })}
        />
        <span className="linha-ordem" aria-hidden="true" onMouseDown={aoApertarCabecalho} onClick={(e) => aoClicarCabecalho(e, false)}>
          {somenteLeitura ? formatarNumero(numero) : `${formatarNumero(numero)} / ${formatarNumero(total)}`}
        </span>
        {comAcoes ? (
          <div className="linha-fala-acoes" role="group" aria-label="Ações da fala">
            <button type="button" aria-label={`Dividir fala ${numero} no cursor`} disabled={somenteLeitura} onClick={dividir}>
              Dividir
            </button>
            <button type="button" aria-label={`Juntar próxima à fala ${numero}`} disabled={ultima || somenteLeitura} onClick={juntar}>
              Juntar próxima
            </button>
          </div>
        ) : (
          <div className="linha-fala-acoes" />
        )}
        <label className="linha-conferida">
          <input
            type="checkbox"
            aria-label={`Fala ${numero} conferida`}
            checked={fala.conferido === true}
            disabled={somenteLeitura}
            onChange={(e) => despachar({ tipo: 'conferir', segmentoId: fala.id, conferido: e.currentTarget.checked })}
          />
          <span aria-hidden="true">Conferida</span>
        </label>
      </div>
      {buscando && <RealceBusca texto={fala.texto} busca={busca} opcoes={opcoesBusca} />}
      <div className="linha-texto-caixa">
        {comMarcas && (
          <MarcasPalavras ref={fundoRef} texto={fala.texto} palavras={palavras ?? []} limiar={limiarIncerteza} ouvida={palavraOuvida} />
        )}
        <textarea
          ref={caixaRef}
          className={['linha-texto', buscando && 'linha-texto--busca', comMarcas && 'linha-texto--sobre-marcas'].filter(Boolean).join(' ')}
          aria-label={`Texto da fala ${numero}`}
          aria-describedby={idDescricao}
          value={fala.texto}
          readOnly={somenteLeitura}
          spellCheck
          lang="pt-BR"
          rows={1}
          onChange={(e) => {
            lembrarCursor();
            despachar({ tipo: 'editarTexto', segmentoId: fala.id, texto: e.currentTarget.value });
          }}
          onSelect={lembrarCursor}
          onClick={aoClicarTexto}
          onScroll={(e) => {
            caixaRolada.current = e.currentTarget.scrollTop > 0;
            if (fundoRef.current) fundoRef.current.scrollTop = e.currentTarget.scrollTop;
          }}
          onKeyUp={lembrarCursor}
        />
      </div>
      <span id={idDescricao} hidden>
        {`${nome}, ${tempo}`}
      </span>
    </div>
  );
});
