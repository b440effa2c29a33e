// Tela de conferência de um documento: player, busca, histórico, falantes e a lista de falas.
import { useCallback, useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import type { Documento, Falante, Segmento } from '../comum/tipos';
import { acaoNaoPrevista, type AcaoEdicao, type HistoricoEdicao } from './modelo/acaoEdicao';
import { AjudaAtalhos } from './AjudaAtalhos';
import { depoisDaPintura } from './depoisDaPintura';
import { buscarOcorrencias, prepararBusca, type ResultadoBusca } from './busca/busca';
import { OPCOES_PADRAO, type OpcoesBusca } from './busca/localizar';
import { PainelSubstituir } from './busca/PainelSubstituir';
import { contarFalasDesde, proximaFalaDe } from './falantes/contarFalas';
import { SequenciaFalas, type Sequencia } from './lista/SequenciaFalas';
import { PainelAudicao } from './audio/PainelAudicao';
import type { LimiteFala } from './audio/FaixaOndas';
import { carregarPicos, type EstadoPicos } from './audio/picos';
import { SEM_GRAVACAO } from './audio/PlayerAudio';
import { corFalante } from './falantes/cores';
import { contarIncertas, palavraEm, proximaIncerta } from './audio/palavrasIncertas';
import { gravarPreferencias, lerPreferencias, outraVelocidade, type PreferenciasAudicao } from './audio/preferenciasAudicao';
import { contarConferidas } from './modelo/conferidas';
import { trocasPreservam } from './modelo/falasMudadas';
import './editor.css';
import { falaAtivaEm } from './audio/falaAtiva';
import { FaixaNoRelogio } from './audio/FaixaNoRelogio';
import { RelogioReproducao } from './audio/relogioReproducao';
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

// A primeira ocorrência que começa em `posicao` ou depois, na fala `indice` ou numa seguinte; -1 se nenhuma.
function ocorrenciaDepois(ocorrencias: ResultadoBusca, indice: number, posicao: number): number {
  let baixo = 0;
  let alto = ocorrencias.total;
  while (baixo < alto) {
    const meio = (baixo + alto) >> 1;
    const o = ocorrencias.ocorrencia(meio)!;
    if (o.indice < indice || (o.indice === indice && o.inicio < posicao)) baixo = meio + 1;
    else alto = meio;
  }
  return baixo < ocorrencias.total ? baixo : -1;
}

// O que a forma de onda desenha de cada fala: início, fim e a cor do falante.
const mesmosLimites = (a: Segmento, b: Segmento) => a.inicio === b.inicio && a.fim === b.fim && a.falanteId === b.falanteId;

function carimbar(acao: AcaoEdicao): AcaoEdicao {
  if (acao.tipo === 'desfazer' || acao.tipo === 'refazer') return acao;
  return { ...acao, atualizadoEm: new Date().toISOString() };
}

export function EditorDegravacao({ documento, fonteAudio, onAlterar, abrindo = false }: Props) {
  const [historico, setHistorico] = useState<HistoricoEdicao>(() => novoHistorico(documento));
  const [selecionadaId, setSelecionadaId] = useState(() => documento.segmentos?.[0]?.id ?? '');
  // A posição da reprodução vive no relógio; `posicao` só muda quando a fala ou a palavra ouvida muda, e só então
  // o editor inteiro é desenhado de novo (e não a cada quadro).
  const relogioRef = useRef<RelogioReproducao | null>(null);
  if (relogioRef.current === null) relogioRef.current = new RelogioReproducao();
  const relogio = relogioRef.current;
  const [posicao, setPosicao] = useState(0);
  const ouvidaRef = useRef({ fala: -1, palavra: -1 });
  const [acompanhar, setAcompanhar] = useState(true);
  const [ajudaAberta, setAjudaAberta] = useState(false);
  // O texto do campo de busca e a busca contada, cujas ocorrências a tela mostra (a contagem segue o campo logo
  // depois da pintura de cada tecla).
  const [textoBusca, setTextoBusca] = useState('');
  const [busca, setBusca] = useState('');
  const [ocorrenciaAtual, setOcorrenciaAtual] = useState(0);
  const [opcoesBusca, setOpcoesBusca] = useState<OpcoesBusca>(OPCOES_PADRAO);
  const [substituirAberto, setSubstituirAberto] = useState(false);
  const [pedidoFocoSubstituir, setPedidoFocoSubstituir] = useState(0);
  const [sequencia, setSequencia] = useState<Sequencia | null>(null);
  const [preferencias, setPreferencias] = useState<PreferenciasAudicao>(lerPreferencias);
  // A fala que se repete enquanto toca (ligada com Ctrl+Shift+L ou no painel de audição).
  const [repetirId, setRepetirId] = useState<string | null>(null);
  const [picos, setPicos] = useState<EstadoPicos>({ tipo: 'carregando' });
  const [tocando, setTocando] = useState(false);
  const [zoomOndas, setZoomOndas] = useState(30);
  const repetirRef = useRef(repetirId);
  repetirRef.current = repetirId;
  const idBuscar = useId();

  // Espelhos para que despachar e os comandos tenham identidade estável e leiam o valor atual.
  const historicoRef = useRef(historico);
  const selecionadaRef = useRef(selecionadaId);
  const sequenciaRef = useRef(sequencia);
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

  const definirSequencia = useCallback((nova: Sequencia | null) => {
    sequenciaRef.current = nova;
    setSequencia(nova);
  }, []);
  const limparSequencia = useCallback(() => definirSequencia(null), [definirSequencia]);
  // Shift+clique: da fala selecionada (ou do começo da sequência atual) até a clicada.
  const estenderAte = useCallback(
    (id: string) => definirSequencia({ ancora: sequenciaRef.current?.ancora ?? selecionadaRef.current, extremo: id }),
    [definirSequencia],
  );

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
    definirSequencia(null);
    selecionar(documento.segmentos?.[0]?.id ?? '');
    setOcorrenciaAtual(0);
    listaRef.current?.irPara(0);
  }, [documento, selecionar, definirSequencia]);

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

  const mudarPreferencias = useCallback((mudanca: Partial<PreferenciasAudicao>) => {
    setPreferencias((atual) => {
      const nova = { ...atual, ...mudanca };
      gravarPreferencias(nova);
      return nova;
    });
  }, []);
  const mudarVelocidade = useCallback((velocidade: number) => mudarPreferencias({ velocidade }), [mudarPreferencias]);

  // Com a repetição ligada, passar do fim da fala volta ao começo dela.
  const aoPosicao = useCallback(
    (segundos: number) => {
      relogio.definir(segundos);
      const lista = historicoRef.current.presente.segmentos ?? SEM_FALAS;
      const fala = falaAtivaEm(lista, segundos);
      const palavras = lista[fala]?.palavras;
      const palavra = palavras ? palavraEm(palavras, segundos) : -1;
      const ouvida = ouvidaRef.current;
      if (ouvida.fala !== fala || ouvida.palavra !== palavra) {
        ouvidaRef.current = { fala, palavra };
        setPosicao(segundos);
      }
      const id = repetirRef.current;
      if (id === null) return;
      // A fala repetida é quase sempre a que está tocando: só fora dela a lista é percorrida.
      const repetida = lista[fala]?.id === id ? lista[fala] : lista.find((f) => f.id === id);
      if (repetida && segundos >= repetida.fim) playerRef.current?.irPara(repetida.inicio, true);
    },
    [relogio],
  );

  const alternarRepeticao = useCallback(() => {
    setRepetirId((atual) => (atual === null ? selecionadaRef.current || null : null));
  }, []);

  // Os picos da gravação, pedidos uma vez por fonte; sem gravação, a faixa diz o motivo, como o player.
  useEffect(() => {
    if (!fonteAudio) {
      setPicos(abrindo ? { tipo: 'carregando' } : { tipo: 'indisponivel', motivo: SEM_GRAVACAO });
      return;
    }
    const cancelar = new AbortController();
    setPicos({ tipo: 'carregando' });
    carregarPicos(fonteAudio, cancelar.signal).then(setPicos, () => {});
    return () => cancelar.abort();
  }, [fonteAudio, abrindo]);

  const buscarNaFaixa = useCallback((segundos: number) => playerRef.current?.irPara(segundos, false), []);

  const tocarEm = useCallback((segundos: number) => playerRef.current?.irPara(segundos, true), []);

  // A primeira tecla na busca converteria todas as falas para caixa-baixa: isso fica para um momento ocioso,
  // uma vez por documento aberto (o eco de cada edição traz o mesmo id).
  const idDocumento = documento.id;
  useEffect(() => {
    if (abrindo) return;
    return quandoOcioso(() => prepararBusca(historicoRef.current.presente.segmentos ?? SEM_FALAS));
  }, [idDocumento, abrindo]);

  // Lidas do relógio: depois de uma edição, a fala e a palavra sob o cursor de agora.
  const indiceAtivo = useMemo(() => falaAtivaEm(falas, relogio.atual), [falas, posicao, relogio]);
  const ocorrencias = useMemo(() => buscarOcorrencias(falas, busca, opcoesBusca), [falas, busca, opcoesBusca]);
  const ultimaContagem = useRef<{ falas: readonly Segmento[]; contagem: Map<string, number> } | null>(null);
  const contagens = useMemo(() => {
    const contagem = contarFalasDesde(falas, ultimaContagem.current);
    ultimaContagem.current = { falas, contagem };
    return contagem;
  }, [falas]);
  const posicoesSequencia = useMemo((): readonly [number, number] | null => {
    if (!sequencia) return null;
    const a = falas.findIndex((f) => f.id === sequencia.ancora);
    const b = falas.findIndex((f) => f.id === sequencia.extremo);
    return a < 0 || b < 0 ? null : [Math.min(a, b), Math.max(a, b)];
  }, [falas, sequencia]);
  const conferidas = useMemo(() => contarConferidas(falas), [falas]);
  // Uma tecla não muda tempos nem falantes: a faixa recebe a mesma lista de limites e não redesenha.
  const ultimosLimites = useRef<{ falas: readonly Segmento[]; falantes: readonly Falante[]; limites: LimiteFala[] } | null>(null);
  const limites = useMemo((): LimiteFala[] => {
    const antes = ultimosLimites.current;
    if (antes && antes.falantes === falantes && trocasPreservam(antes.falas, falas, mesmosLimites)) {
      ultimosLimites.current = { ...antes, falas };
      return antes.limites;
    }
    const posicoes = new Map(falantes.map((f, i) => [f.id, i]));
    const novos = falas.map((f) => ({ inicio: f.inicio, fim: f.fim, cor: corFalante(posicoes.get(f.falanteId) ?? -1) }));
    ultimosLimites.current = { falas, falantes, limites: novos };
    return novos;
  }, [falas, falantes]);
  const limiar = preferencias.marcarIncertas ? preferencias.limiarIncerteza : -1;
  const incertas = useMemo(() => (limiar < 0 ? 0 : contarIncertas(falas, limiar)), [falas, limiar]);
  const palavrasAtivas = falas[indiceAtivo]?.palavras;
  // Parado, nenhuma palavra é "a ouvida": o realce só acompanha a reprodução.
  const palavraOuvida = useMemo(
    () => (tocando && palavrasAtivas ? palavraEm(palavrasAtivas, relogio.atual) : -1),
    [tocando, palavrasAtivas, posicao, relogio],
  );
  const percentual = falas.length === 0 ? 0 : Math.round((conferidas * 100) / falas.length);
  const mostrada = ocorrencias.total === 0 ? 0 : Math.min(ocorrenciaAtual, ocorrencias.total - 1);

  // Uma tecla na busca pinta primeiro só a letra no campo; a contagem, o realce e o salto à primeira ocorrência vêm
  // logo depois dessa pintura (numa busca que leva a lista longe, as linhas novas custam mais que um quadro).
  // Digitando depressa, só a última letra antes de cada pintura é contada.
  const contagemPendente = useRef<{ texto: string; cancelar: () => void } | null>(null);
  const esquecerContagem = () => {
    contagemPendente.current?.cancelar();
    contagemPendente.current = null;
  };
  useEffect(() => esquecerContagem, []);

  // Conta `texto` e leva a lista à primeira ocorrência; devolve o resultado.
  const aplicarBusca = (texto: string): ResultadoBusca => {
    const atuais = historicoRef.current.presente.segmentos ?? SEM_FALAS;
    // O realce das linhas fora da vista muda depois da pintura: só o que se vê é redesenhado agora.
    listaRef.current?.soAVistaAntes();
    setBusca(texto);
    setOcorrenciaAtual(0);
    const resultado = buscarOcorrencias(atuais, texto, opcoesBusca);
    const primeira = resultado.ocorrencia(0);
    if (primeira) {
      selecionar(atuais[primeira.indice]?.id ?? '');
      listaRef.current?.irPara(primeira.indice);
    }
    return resultado;
  };

  const mudarBusca = (texto: string) => {
    setTextoBusca(texto);
    esquecerContagem();
    contagemPendente.current = {
      texto,
      cancelar: depoisDaPintura(() => {
        contagemPendente.current = null;
        aplicarBusca(texto);
      }),
    };
  };

  // A busca que as ações seguintes usam: a do campo, contada agora se a contagem ainda esperava a pintura.
  const buscaAtual = (): { busca: string; ocorrencias: ResultadoBusca; mostrada: number } => {
    const pendente = contagemPendente.current;
    if (!pendente) return { busca, ocorrencias, mostrada };
    esquecerContagem();
    return { busca: pendente.texto, ocorrencias: aplicarBusca(pendente.texto), mostrada: 0 };
  };

  const irParaOcorrencia = (passo: number) => {
    const { ocorrencias, mostrada } = buscaAtual();
    const total = ocorrencias.total;
    if (total === 0) return;
    const nova = (mostrada + passo + total) % total;
    const ocorrencia = ocorrencias.ocorrencia(nova);
    if (!ocorrencia) return;
    setOcorrenciaAtual(nova);
    selecionar(falas[ocorrencia.indice]?.id ?? '');
    listaRef.current?.irPara(ocorrencia.indice, 'texto', [ocorrencia.inicio, ocorrencia.fim]);
  };

  const mudarOpcoesBusca = (opcoes: OpcoesBusca) => {
    setOpcoesBusca(opcoes);
    setOcorrenciaAtual(0);
  };

  const fecharSubstituir = () => {
    setSubstituirAberto(false);
    mudarOpcoesBusca(OPCOES_PADRAO);
    buscaRef.current?.focus();
  };

  // Substitui a ocorrência atual e vai à seguinte, depois do texto posto (ele pode conter a busca).
  const substituirAtual = (substituto: string) => {
    const { busca, ocorrencias, mostrada } = buscaAtual();
    const atual = ocorrencias.ocorrencia(mostrada);
    const fala = falas[atual?.indice ?? -1];
    if (!atual || !fala) return;
    despachar({ tipo: 'substituir', busca, substituto, opcoes: opcoesBusca, alvo: { segmentoId: fala.id, inicio: atual.inicio } });
    const depois = historicoRef.current.presente.segmentos ?? SEM_FALAS;
    const novas = buscarOcorrencias(depois, busca, opcoesBusca);
    if (novas.total === 0) return setOcorrenciaAtual(0);
    const k = Math.max(0, ocorrenciaDepois(novas, atual.indice, atual.inicio + substituto.length));
    const seguinte = novas.ocorrencia(k)!;
    setOcorrenciaAtual(k);
    selecionar(depois[seguinte.indice]?.id ?? '');
    listaRef.current?.irPara(seguinte.indice);
  };

  const substituirTodas = (substituto: string) => {
    const { busca } = buscaAtual();
    despachar({ tipo: 'substituir', busca, substituto, opcoes: opcoesBusca });
    setOcorrenciaAtual(0);
  };

  const estenderSequencia = (passo: number) => {
    const lista = historicoRef.current.presente.segmentos ?? SEM_FALAS;
    const atual = sequenciaRef.current ?? { ancora: selecionadaRef.current, extremo: selecionadaRef.current };
    const extremo = lista.findIndex((f) => f.id === atual.extremo);
    if (extremo < 0) return;
    const novo = Math.min(Math.max(extremo + passo, 0), lista.length - 1);
    definirSequencia({ ancora: atual.ancora, extremo: lista[novo]!.id });
    listaRef.current?.irPara(novo);
  };

  // Alt+1…9 e o menu da sequência: a sequência marcada ou, sem ela, a fala selecionada.
  const atribuirA = (falanteId: string) => {
    const lista = historicoRef.current.presente.segmentos ?? SEM_FALAS;
    const ids = posicoesSequencia
      ? lista.slice(posicoesSequencia[0], posicoesSequencia[1] + 1).map((f) => f.id)
      : [selecionadaRef.current];
    despachar({ tipo: 'atribuirFalante', segmentoIds: ids, falanteId });
  };

  const irParaProximaDe = useCallback(
    (falanteId: string) => {
      const lista = historicoRef.current.presente.segmentos ?? SEM_FALAS;
      const i = proximaFalaDe(lista, falanteId, lista.findIndex((f) => f.id === selecionadaRef.current));
      if (i < 0) return;
      selecionar(lista[i]!.id);
      listaRef.current?.irPara(i, 'texto');
    },
    [selecionar],
  );

  // F8 / Shift+F8: seleciona a palavra incerta na caixa da fala e toca a partir de 1 s antes dela.
  const irParaIncerta = (passo: 1 | -1) => {
    const lista = historicoRef.current.presente.segmentos ?? SEM_FALAS;
    const ativo = document.activeElement;
    const linha = ativo instanceof HTMLTextAreaElement ? ativo.closest('[data-fala-id]') : null;
    const naCaixa = linha?.getAttribute('data-fala-id') === selecionadaRef.current;
    const cursor = naCaixa ? (ativo as HTMLTextAreaElement).selectionStart : passo === 1 ? -1 : Number.POSITIVE_INFINITY;
    const atual = Math.max(0, lista.findIndex((f) => f.id === selecionadaRef.current));
    const alvo = proximaIncerta(lista, atual, cursor, passo, preferencias.limiarIncerteza);
    if (!alvo) return;
    selecionar(lista[alvo.falaIndice]!.id);
    listaRef.current?.irPara(alvo.falaIndice, 'texto', [alvo.palavra.inicio, alvo.palavra.fim]);
    playerRef.current?.irPara(Math.max(0, alvo.palavra.palavra.inicio - 1), true);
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
      case 'estender':
        return estenderSequencia(comando.passo);
      case 'atribuir': {
        const falante = falantes[comando.posicao - 1];
        return falante && atribuirA(falante.id);
      }
      case 'incerta':
        return irParaIncerta(comando.passo);
      case 'velocidade':
        return mudarVelocidade(outraVelocidade(preferencias.velocidade, comando.passo));
      case 'repetir':
        return alternarRepeticao();
      case 'substituir':
        setSubstituirAberto(true);
        return setPedidoFocoSubstituir((n) => n + 1);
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
    if (e.key === 'Escape' && sequenciaRef.current) {
      e.preventDefault();
      return limparSequencia();
    }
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
        onPosicao={aoPosicao}
        aguardando={abrindo}
        velocidade={preferencias.velocidade}
        aoMudarVelocidade={mudarVelocidade}
        voltarAoRetomarS={preferencias.voltarAoRetomarS}
        aoMudarTocando={setTocando}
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
            value={textoBusca}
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
        {substituirAberto && (
          <PainelSubstituir
            opcoes={opcoesBusca}
            definirOpcoes={mudarOpcoesBusca}
            temOcorrencias={ocorrencias.total > 0 && !abrindo}
            substituir={substituirAtual}
            substituirTodas={substituirTodas}
            aoFechar={fecharSubstituir}
            pedidoFoco={pedidoFocoSubstituir}
          />
        )}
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

      <PainelFalantes falantes={falantes} contagens={contagens} despachar={despachar} irParaProximaDe={irParaProximaDe} />

      <div className="editor-lista-cabecalho">
        <h3>Falas</h3>
        <label>
          <input type="checkbox" checked={acompanhar} onChange={(e) => setAcompanhar(e.currentTarget.checked)} />
          {' Acompanhar áudio'}
        </label>
        <PainelAudicao
          preferencias={preferencias}
          mudar={mudarPreferencias}
          incertas={incertas}
          repetindo={repetirId !== null}
          alternarRepeticao={alternarRepeticao}
        />

        {posicoesSequencia && (
          <SequenciaFalas
            quantas={posicoesSequencia[1] - posicoesSequencia[0] + 1}
            falantes={falantes}
            atribuir={atribuirA}
            limpar={limparSequencia}
          />
        )}
      </div>

      <FaixaNoRelogio
        relogio={relogio}
        picos={picos}
        duracao={doc.midia.duracaoS}
        limites={limites}
        zoom={zoomOndas}
        aoBuscar={buscarNaFaixa}
        aoZoom={setZoomOndas}
      />

      <ListaFalas
        ref={listaRef}
        falas={falas}
        falantes={falantes}
        indiceAtivo={indiceAtivo}
        selecionadaId={selecionadaId}
        acompanhar={acompanhar}
        busca={busca}
        opcoesBusca={opcoesBusca}
        ocorrencias={ocorrencias}
        sequencia={posicoesSequencia}
        limiarIncerteza={limiar}
        palavraOuvida={palavraOuvida}
        somenteLeitura={abrindo}
        despachar={despachar}
        selecionar={selecionar}
        tocarEm={tocarEm}
        estenderAte={estenderAte}
        limparSequencia={limparSequencia}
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
