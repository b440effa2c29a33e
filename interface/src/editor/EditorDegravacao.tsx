// Tela de conferência de um documento: player, busca, histórico, falantes e a lista de falas.
import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import type { Documento, Falante, Segmento } from '../comum/tipos';
import { acaoNaoPrevista, type AcaoEdicao, type HistoricoEdicao } from './modelo/acaoEdicao';
import { AjudaAtalhos } from './AjudaAtalhos';
import { buscarOcorrencias, prepararBusca } from './busca/busca';
import { contarConferidas } from './modelo/conferidas';
import './editor.css';
import { falaAtivaEm } from './audio/falaAtiva';
import { falaComFoco } from './lista/focaveis';
import { aplicarNoHistorico, novoHistorico } from './modelo/historico';
import { igualEstrutural } from './modelo/igualdade';
import { ListaFalas, type AlcaLista } from './lista/ListaFalas';
import { quandoOcioso } from './salvamento/ocioso';
import { PainelFalantes } from './falantes/PainelFalantes';
import { PlayerAudio, type AlcaPlayer } from './audio/PlayerAudio';
import { comandoDoEditor, type ComandoEditor } from './teclas';
import { formatarNumero } from './tempo';

interface Props {
  documento: Documento;
  fonteAudio: string;
  onAlterar: (documento: Documento) => void;
  /** Só o começo do documento chegou: as falas aparecem para ler, e nada muda. */
  abrindo?: boolean;
}

const SEM_FALAS: readonly Segmento[] = [];
const SEM_FALANTES: readonly Falante[] = [];

function carimbar(acao: AcaoEdicao): AcaoEdicao {
  if (acao.tipo === 'desfazer' || acao.tipo === 'refazer') return acao;
  return { ...acao, atualizadoEm: new Date().toISOString() };
}

export function EditorDegravacao({ documento, fonteAudio, onAlterar, abrindo = false }: Props) {
  const [historico, setHistorico] = useState<HistoricoEdicao>(() => novoHistorico(documento));
  const [selecionadaId, setSelecionadaId] = useState(() => documento.segmentos?.[0]?.id ?? '');
  const [posicao, setPosicao] = useState(0);
  const [acompanhar, setAcompanhar] = useState(true);
  const [ajudaAberta, setAjudaAberta] = useState(false);
  const [busca, setBusca] = useState('');
  const [ocorrenciaAtual, setOcorrenciaAtual] = useState(0);
  const idBuscar = useId();

  // Espelhos para que despachar e os comandos tenham identidade estável e leiam o valor atual.
  const historicoRef = useRef(historico);
  const selecionadaRef = useRef(selecionadaId);
  const onAlterarRef = useRef(onAlterar);
  onAlterarRef.current = onAlterar;
  const abrindoRef = useRef(abrindo);
  abrindoRef.current = abrindo;
  const ultimoEmitido = useRef<Documento | null>(null);
  const entradaAnterior = useRef(documento);
  const focoPendente = useRef<number | null>(null);

  const raizRef = useRef<HTMLElement>(null);
  const listaRef = useRef<AlcaLista>(null);
  const playerRef = useRef<AlcaPlayer>(null);
  const buscaRef = useRef<HTMLInputElement>(null);

  const falas = historico.presente.segmentos ?? SEM_FALAS;
  const falantes = historico.presente.falantes ?? SEM_FALANTES;

  const selecionar = useCallback((id: string) => {
    selecionadaRef.current = id;
    setSelecionadaId(id);
  }, []);

  const guardarHistorico = (h: HistoricoEdicao) => {
    historicoRef.current = h;
    setHistorico(h);
  };

  // Um documento novo (não o eco do que o próprio editor emitiu) recomeça o histórico.
  useLayoutEffect(() => {
    if (documento === entradaAnterior.current) return;
    entradaAnterior.current = documento;
    if (igualEstrutural(documento, ultimoEmitido.current)) return;
    guardarHistorico(novoHistorico(documento));
    selecionar(documento.segmentos?.[0]?.id ?? '');
    setOcorrenciaAtual(0);
    listaRef.current?.irPara(0);
  }, [documento, selecionar]);

  const despachar = useCallback(
    (acao: AcaoEdicao) => {
      if (abrindoRef.current) return;
      const anterior = historicoRef.current;
      const novo = aplicarNoHistorico(anterior, carimbar(acao));
      if (novo === anterior) return;
      const falasAntes = anterior.presente.segmentos ?? SEM_FALAS;
      const falasDepois = novo.presente.segmentos ?? SEM_FALAS;
      const existe = (id: string) => falasDepois.some((f) => f.id === id);
      const focada = falaComFoco(raizRef.current);
      if (focada !== null && !existe(focada)) {
        // A linha com foco sumiu (ex.: desfazer uma divisão): o foco vai para a posição anterior.
        const posicaoAntiga = falasAntes.findIndex((f) => f.id === focada);
        const nova = Math.min(Math.max(posicaoAntiga - 1, 0), falasDepois.length - 1);
        selecionar(falasDepois[nova]?.id ?? '');
        if (nova >= 0) focoPendente.current = nova;
      } else if (!existe(selecionadaRef.current)) {
        selecionar(falasDepois[0]?.id ?? '');
      }
      historicoRef.current = novo;
      setHistorico(novo);
      ultimoEmitido.current = novo.presente;
      onAlterarRef.current(novo.presente);
    },
    [selecionar],
  );

  useLayoutEffect(() => {
    const pendente = focoPendente.current;
    if (pendente === null) return;
    focoPendente.current = null;
    listaRef.current?.irPara(pendente, 'texto');
  }, [falas]);

  const tocarEm = useCallback((segundos: number) => playerRef.current?.irPara(segundos, true), []);

  // A primeira tecla na busca converteria todas as falas para caixa-baixa: isso fica para um momento ocioso,
  // uma vez por documento aberto (o eco de cada edição traz o mesmo id).
  const idDocumento = documento.id;
  useEffect(() => {
    if (abrindo) return;
    return quandoOcioso(() => prepararBusca(historicoRef.current.presente.segmentos ?? SEM_FALAS));
  }, [idDocumento, abrindo]);

  const indiceAtivo = useMemo(() => falaAtivaEm(falas, posicao), [falas, posicao]);
  const ocorrencias = useMemo(() => buscarOcorrencias(falas, busca), [falas, busca]);
  const conferidas = useMemo(() => contarConferidas(falas), [falas]);
  const percentual = falas.length === 0 ? 0 : Math.round((conferidas * 100) / falas.length);
  const mostrada = ocorrencias.total === 0 ? 0 : Math.min(ocorrenciaAtual, ocorrencias.total - 1);

  const mudarBusca = (texto: string) => {
    setBusca(texto);
    setOcorrenciaAtual(0);
    const primeira = buscarOcorrencias(falas, texto).ocorrencia(0);
    if (!primeira) return;
    selecionar(falas[primeira.indice]?.id ?? '');
    listaRef.current?.irPara(primeira.indice);
  };

  const irParaOcorrencia = (passo: number) => {
    const total = ocorrencias.total;
    if (total === 0) return;
    const nova = (mostrada + passo + total) % total;
    const ocorrencia = ocorrencias.ocorrencia(nova);
    if (!ocorrencia) return;
    setOcorrenciaAtual(nova);
    selecionar(falas[ocorrencia.indice]?.id ?? '');
    listaRef.current?.irPara(ocorrencia.indice, 'texto', [ocorrencia.inicio, ocorrencia.fim]);
  };

  const moverSelecao = (passo: number) => {
    const lista = historicoRef.current.presente.segmentos ?? SEM_FALAS;
    if (lista.length === 0) return;
    const atual = Math.max(0, lista.findIndex((f) => f.id === selecionadaRef.current));
    const nova = Math.min(Math.max(atual + passo, 0), lista.length - 1);
    selecionar(lista[nova]?.id ?? '');
    listaRef.current?.irPara(nova, 'texto');
  };

  // O foco volta à lista (à fala selecionada) para que os atalhos continuem valendo.
  const focarSelecionada = () => {
    const lista = historicoRef.current.presente.segmentos ?? SEM_FALAS;
    if (lista.length === 0) return raizRef.current?.focus();
    const indice = Math.max(0, lista.findIndex((f) => f.id === selecionadaRef.current));
    listaRef.current?.irPara(indice, 'texto');
  };

  const executar = (comando: ComandoEditor) => {
    switch (comando.tipo) {
      case 'ajuda':
        return setAjudaAberta(true);
      case 'alternar':
        return playerRef.current?.alternar();
      case 'deslocar':
        return playerRef.current?.deslocar(comando.segundos);
      case 'mover':
        return moverSelecao(comando.passo);
      case 'conferirEContinuar':
        if (selecionadaRef.current) despachar({ tipo: 'conferir', segmentoId: selecionadaRef.current, conferido: true });
        return moverSelecao(1);
      case 'buscar':
        buscaRef.current?.focus();
        return buscaRef.current?.select();
      case 'desfazer':
      case 'refazer':
        return despachar({ tipo: comando.tipo });
      default:
        return acaoNaoPrevista(comando);
    }
  };

  const aoTeclar = (e: KeyboardEvent<HTMLElement>) => {
    if (e.nativeEvent.isComposing || ajudaAberta) return;
    const comando = comandoDoEditor(e);
    if (!comando) return;
    e.preventDefault();
    executar(comando);
  };

  const aoTeclarNaBusca = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Enter' || e.ctrlKey) return;
    e.preventDefault();
    irParaOcorrencia(e.shiftKey ? -1 : 1);
  };

  const statusBusca =
    busca === '' ? '' : ocorrencias.total === 0 ? 'Nenhuma ocorrência' : `${formatarNumero(mostrada + 1)} de ${formatarNumero(ocorrencias.total)} ocorrências`;
  const doc = historico.presente;
  return (
    <section ref={raizRef} className="editor" aria-label="Editor de degravação" onKeyDown={aoTeclar}>
      <header className="editor-cabecalho">
        <div>
          <p className="editor-sobretitulo">Conferência da degravação</p>
          <h2 className="editor-titulo">{doc.titulo}</h2>
          <p className="editor-arquivo">{doc.midia.arquivo}</p>
        </div>
        <button type="button" className="editor-botao" onClick={() => setAjudaAberta(true)}>
          Atalhos <kbd>F1</kbd>
        </button>
      </header>

      <div className="editor-revisao">
        <p className="editor-revisao-percentual">
          {abrindo ? (
            'Carregando as falas...'
          ) : (
            <>
              <strong>{percentual}%</strong> conferido
            </>
          )}
        </p>
        <div
          className="editor-progresso"
          role="progressbar"
          aria-label="Progresso da revisão"
          aria-valuemin={0}
          aria-valuemax={100}
          aria-valuenow={abrindo ? undefined : percentual}
          aria-valuetext={
            abrindo ? 'Carregando as falas' : `${formatarNumero(conferidas)} de ${formatarNumero(falas.length)} falas conferidas`
          }
        >
          <div className="editor-progresso-preenchido" style={{ width: `${abrindo ? 0 : percentual}%` }} />
        </div>
        <p className="editor-revisao-contagem">
          {abrindo ? '' : `${formatarNumero(conferidas)} de ${formatarNumero(falas.length)} falas`}
        </p>
      </div>

      <PlayerAudio
        ref={playerRef}
        fonte={fonteAudio}
        duracaoDocumento={doc.midia.duracaoS}
        onPosicao={setPosicao}
        aguardando={abrindo}
      />

      <div className="editor-ferramentas">
        <div className="editor-busca" role="group" aria-labelledby={idBuscar}>
          <span id={idBuscar} className="editor-busca-rotulo">
            Buscar
          </span>
          <input
            ref={buscaRef}
            type="search"
            aria-label="Buscar no texto"
            placeholder="Palavra ou trecho"
            value={busca}
            onChange={(e) => mudarBusca(e.currentTarget.value)}
            onKeyDown={aoTeclarNaBusca}
          />
          <button
            type="button"
            className="editor-botao"
            aria-label="Ocorrência anterior"
            disabled={ocorrencias.total === 0}
            onClick={() => irParaOcorrencia(-1)}
          >
            ↑
          </button>
          <button
            type="button"
            className="editor-botao"
            aria-label="Próxima ocorrência"
            disabled={ocorrencias.total === 0}
            onClick={() => irParaOcorrencia(1)}
          >
            ↓
          </button>
          <span className="editor-busca-status" role="status">
            {statusBusca}
          </span>
        </div>
        <div className="editor-historico">
          <button
            type="button"
            className="editor-botao"
            aria-label="Desfazer"
            disabled={historico.passado.length === 0}
            onClick={() => despachar({ tipo: 'desfazer' })}
          >
            ↶ Desfazer
          </button>
          <button
            type="button"
            className="editor-botao"
            aria-label="Refazer"
            disabled={historico.futuro.length === 0}
            onClick={() => despachar({ tipo: 'refazer' })}
          >
            ↷ Refazer
          </button>
        </div>
      </div>

      <PainelFalantes falantes={falantes} despachar={despachar} />

      <div className="editor-lista-cabecalho">
        <h3>Falas</h3>
        <label>
          <input type="checkbox" checked={acompanhar} onChange={(e) => setAcompanhar(e.currentTarget.checked)} />
          {' Acompanhar áudio'}
        </label>
      </div>

      <ListaFalas
        ref={listaRef}
        falas={falas}
        falantes={falantes}
        indiceAtivo={indiceAtivo}
        selecionadaId={selecionadaId}
        acompanhar={acompanhar}
        busca={busca}
        somenteLeitura={abrindo}
        despachar={despachar}
        selecionar={selecionar}
        tocarEm={tocarEm}
      />

      <footer className="editor-rodape">
        <p>Corrija o texto enquanto ouve. Marque a fala quando terminar.</p>
        <p>
          <kbd>Ctrl+Enter</kbd> conferir e continuar
        </p>
      </footer>

      {ajudaAberta && <AjudaAtalhos aoFechar={() => setAjudaAberta(false)} devolverFoco={focarSelecionada} />}
    </section>
  );
}
