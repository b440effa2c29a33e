// Lista virtual das falas: desenha só a janela visível, mede as linhas e mantém a vista estável.
import {
  memo,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type FocusEvent,
  type ReactElement,
  type Ref,
} from 'react';
import type { Falante, Segmento } from '../../comum/tipos';
import type { AcaoEdicao } from '../modelo/acaoEdicao';
import { depoisDaPintura } from '../depoisDaPintura';
import type { ResultadoBusca } from '../busca/busca';
import { OPCOES_PADRAO, type OpcoesBusca } from '../busca/localizar';
import { alvoDoFoco, type AlvoFoco, type IrParaLinha, type Selecao } from './focaveis';
import { ALTURA_PADRAO, IndiceAlturas } from './indiceAlturas';
import { LinhaFala, type PropsLinhaFala } from './LinhaFala';
import { MedidasEmLote } from './medidasEmLote';
import { atribuirVagas, SEM_VAGAS, type Vagas } from './vagasLinhas';
import { limitarNovasNaSobra } from './crescimentoSobra';

// Sobra desenhada acima e abaixo da vista, em alturas de vista: medida em pixels, e não em linhas,
// para que uma rolagem rápida não mostre área vazia, qualquer que seja a altura das falas. No sentido
// em que a lista está rolando a sobra dobra: o desenho das linhas novas chega um ou dois quadros depois.
// Numa janela baixa a vista da lista tem só algumas linhas: a sobra nunca é menor que SOBRA_MINIMA_PX.
export const SOBRA_VISTAS = 1;
export const SOBRA_NO_SENTIDO = 2;
export const SOBRA_MINIMA_PX = 600;
const ALTURA_VISTA_PADRAO = 600;

export interface AlcaLista {
  irPara: IrParaLinha;
  /** O próximo desenho atualiza só a vista; as outras linhas desenhadas, depois da pintura (uma tecla na busca). */
  soAVistaAntes: () => void;
}

interface PedidoFoco {
  indice: number;
  foco: AlvoFoco;
  selecao?: Selecao;
}

interface Props {
  falas: readonly Segmento[];
  falantes: readonly Falante[];
  indiceAtivo: number;
  selecionadaId: string;
  acompanhar: boolean;
  busca: string;
  opcoesBusca?: OpcoesBusca;
  /** As ocorrências de `busca`: só as linhas que as têm (ou tinham) precisam ser redesenhadas a cada tecla. */
  ocorrencias?: ResultadoBusca;
  /** Primeira e última posição da sequência marcada, inclusive. */
  sequencia?: readonly [number, number] | null;
  limiarIncerteza?: number;
  /** Palavra sob o áudio na fala ativa, ou -1. */
  palavraOuvida?: number;
  /** Só o começo do documento: o total ainda não é conhecido e nada pode ser mudado. */
  somenteLeitura?: boolean;
  despachar: (acao: AcaoEdicao) => void;
  selecionar: (id: string) => void;
  tocarEm: (segundos: number) => void;
  estenderAte?: (id: string) => void;
  /** Um clique sem Shift na lista desfaz a sequência. */
  limparSequencia?: () => void;
  ref?: Ref<AlcaLista>;
}

// Linhas desenhadas: a vista com uma vista de sobra de cada lado (ou sem sobra), mais a linha com foco e a do
// pedido de foco, em ordem.
export function linhasDesenhadas(
  indice: IndiceAlturas,
  rolagem: number,
  alturaVista: number,
  extras: readonly number[],
  sentido: -1 | 0 | 1 = 0,
  comSobra = true,
): number[] {
  const n = indice.tamanho();
  if (n === 0) return [];
  // O navegador não rola além do fim; um deslocamento maior (medida antiga) conta como o fim.
  const topo = Math.max(0, Math.min(rolagem, indice.alturaTotal() - alturaVista));
  const sobra = comSobra ? Math.max(alturaVista, SOBRA_MINIMA_PX) : 0;
  const acima = sobra * (sentido < 0 ? SOBRA_NO_SENTIDO : SOBRA_VISTAS);
  const abaixo = sobra * (sentido > 0 ? SOBRA_NO_SENTIDO : SOBRA_VISTAS);
  const primeira = indice.indiceEm(topo - acima);
  const fim = Math.min(n, indice.indiceEm(topo + alturaVista + abaixo) + 1);
  const linhas: number[] = [];
  for (let i = primeira; i < fim; i++) linhas.push(i);
  const fora = extras.filter((i) => i >= 0 && i < n && (i < primeira || i >= fim));
  return fora.length === 0 ? linhas : [...new Set([...linhas, ...fora])].sort((a, b) => a - b);
}

const semSequencia = () => {};

// O que muda de uma linha para outra, e o que é o mesmo para todas.
type ValoresLinha = Pick<PropsLinhaFala, 'fala' | 'indice' | 'ativa' | 'selecionada' | 'busca' | 'naSequencia' | 'palavraOuvida'>;
type PropsComuns = Omit<PropsLinhaFala, keyof ValoresLinha>;

interface LinhaPosicionada {
  linha: ReactElement<PropsLinhaFala>;
  topo: number;
  elemento: ReactElement;
}

function mesmaLinha(antes: PropsLinhaFala, valores: ValoresLinha, comuns: PropsComuns): boolean {
  let chave: keyof PropsLinhaFala;
  for (chave in valores) if (antes[chave] !== valores[chave as keyof ValoresLinha]) return false;
  for (chave in comuns) if (antes[chave] !== comuns[chave as keyof PropsComuns]) return false;
  return true;
}

// Procura primeiro perto do último lugar conhecido: a fala com foco raramente muda de posição.
function posicaoDaFala(falas: readonly Segmento[], id: string | null, palpite: number): number {
  if (id === null) return -1;
  if (falas[palpite]?.id === id) return palpite;
  return falas.findIndex((f) => f.id === id);
}

export const ListaFalas = memo(function ListaFalas(props: Props) {
  const { falas, falantes, indiceAtivo, selecionadaId, acompanhar, busca, somenteLeitura = false } = props;
  const { opcoesBusca = OPCOES_PADRAO, ocorrencias, sequencia = null, estenderAte = semSequencia, limparSequencia } = props;
  const { limiarIncerteza = -1, palavraOuvida = -1 } = props;
  const { despachar, selecionar, tocarEm, ref } = props;
  const n = falas.length;

  // O último salto (busca, atalhos, áudio): enquanto a lista não for rolada por outro motivo, a fala do salto é a
  // referência das compensações da primeira medida de cada linha, e não a primeira linha à vista — as falas logo
  // acima dela, já à vista mas ainda com a altura estimada, a empurrariam para fora da vista ao crescer. Uma linha
  // já medida que muda (o texto editado) segue a regra de sempre: quem está sendo editado não sai do lugar.
  const ancora = useRef<{ linha: number; rolagem: number } | null>(null);
  // Refeito só quando o número de falas muda; uma edição que o mantém conserva as alturas medidas. Com outro número
  // as posições mudam, e o salto deixa de valer.
  const indiceRef = useRef<IndiceAlturas | null>(null);
  const medidasFeitas = useRef<Uint8Array>(new Uint8Array(0));
  // Quanto as linhas encolheram desde a última vez que a sobra foi adiada.
  const encolhimento = useRef(0);
  // As medidas vão para o índice atual: com um índice novo, as linhas desenhadas se medem de novo.
  const medidasRef = useRef<MedidasEmLote | null>(null);
  if (indiceRef.current === null || indiceRef.current.tamanho() !== n) {
    indiceRef.current = new IndiceAlturas(n);
    medidasRef.current = new MedidasEmLote();
    medidasFeitas.current = new Uint8Array(n);
    ancora.current = null;
  }
  const indice = indiceRef.current;
  const medidas = medidasRef.current!;

  const elementoRef = useRef<HTMLDivElement | null>(null);
  const [elemento, setElemento] = useState<HTMLDivElement | null>(null);
  const [rolagem, setRolagem] = useState(0);
  const sentido = useRef<-1 | 0 | 1>(0);
  // As linhas desenhadas na última rolagem: a base do limite de linhas novas na sobra. As medidas das linhas novas
  // pedem outros desenhos no mesmo quadro, e cada um não pode trazer outras tantas.
  const baseDaSobra = useRef<ReadonlySet<number> | null>(null);
  const rolar = (novo: number) => {
    baseDaSobra.current = null;
    setRolagem((anterior) => {
      if (novo !== anterior) sentido.current = novo > anterior ? 1 : -1;
      return novo;
    });
  };
  const [alturaVista, setAlturaVista] = useState(ALTURA_VISTA_PADRAO);
  const [, setRedesenho] = useState(0);
  // Ao abrir e a cada salto (busca, atalhos, áudio), o primeiro desenho tem só a vista: a sobra, que monta
  // várias vezes mais linhas, vem logo depois da pintura, sem atrasar a tecla nem a abertura.
  const [comSobra, setComSobra] = useState(false);
  useEffect(() => {
    if (comSobra) return;
    return depoisDaPintura(() => setComSobra(true));
  }, [comSobra]);
  const [focadaId, setFocadaId] = useState<string | null>(null);
  const [pedido, setPedido] = useState<PedidoFoco | null>(null);
  const atual = useRef({ n, rolagem, alturaVista });
  atual.current = { n, rolagem, alturaVista };
  const palpiteFoco = useRef(-1);
  const desenhadas = useRef<{ falas: readonly Segmento[]; linhas: readonly number[]; comSobra: boolean } | null>(null);
  // Rolando, a sobra ficou aquém do pedido (ver `limitarNovasNaSobra`): depois da pintura, outro desenho a completa.
  const sobraIncompleta = useRef(false);
  useEffect(() => {
    if (!sobraIncompleta.current) return;
    return depoisDaPintura(() => {
      baseDaSobra.current = null;
      setRedesenho((c) => c + 1);
    });
  });
  // O elemento de cada linha desenhada, já posicionado: reaproveitado tal qual enquanto nada do que a linha mostra
  // mudou, a linha não é comparada de novo — rolar redesenha a lista a cada quadro, com dezenas de linhas.
  const elementos = useRef(new Map<string, LinhaPosicionada>());
  // A chave de cada linha desenhada (ver `atribuirVagas`): rolando, as linhas que saem servem às falas que entram.
  const vagas = useRef<Vagas>(SEM_VAGAS);

  const definirElemento = useCallback((el: HTMLDivElement | null) => {
    elementoRef.current = el;
    setElemento(el);
    if (el) setRolagem(el.scrollTop);
  }, []);

  useEffect(() => {
    if (!elemento || typeof ResizeObserver === 'undefined') return;
    const observador = new ResizeObserver(() => setAlturaVista(elemento.clientHeight || ALTURA_VISTA_PADRAO));
    observador.observe(elemento);
    return () => observador.disconnect();
  }, [elemento]);

  const medir = useCallback(
    (linha: number, altura: number) => {
      const el = elementoRef.current;
      if (!el) return;
      const salto = ancora.current !== null && Math.abs(el.scrollTop - ancora.current.rolagem) <= 1 ? ancora.current : null;
      ancora.current = salto;
      const primeiraMedida = medidasFeitas.current[linha] === 0;
      medidasFeitas.current[linha] = 1;
      const referencia = salto && primeiraMedida ? salto.linha : indice.indiceEm(el.scrollTop);
      const delta = indice.atualizar(linha, altura);
      if (delta === 0) return;
      // Uma linha acima da referência mudou de altura: compensa para o conteúdo visível não pular.
      if (linha < referencia) {
        el.scrollTop += delta;
        setRolagem(el.scrollTop);
        if (salto) salto.rolagem = el.scrollTop;
      }
      // Linhas que encolhem (a busca apagada tira a faixa de realce de todas) pedem mais linhas na sobra: montadas
      // dentro da mesma observação de tamanho, cada leva mediria e encolheria e pediria outra, tudo num quadro só.
      // Até a pintura, só a vista é completada; a sobra, de uma vez, depois. Um pixel a menos por linha nova numa
      // rolagem (a estimativa um pouco alta) não pede linha alguma: só o que soma uma linha estimada conta.
      if (delta < 0) {
        encolhimento.current -= delta;
        if (encolhimento.current >= ALTURA_PADRAO) {
          encolhimento.current = 0;
          setComSobra(false);
        }
      }
      setRedesenho((c) => c + 1);
    },
    [indice],
  );

  // Depois das linhas (os efeitos delas rodam antes dos da lista), todas as medidas do desenho de uma vez.
  useLayoutEffect(() => medidas.aplicar(medir));

  const trazerParaVista = useCallback((linha: number) => {
    const indiceAtual = indiceRef.current;
    if (!indiceAtual) return;
    const el = elementoRef.current;
    const topo = indiceAtual.topo(linha);
    const altura = indiceAtual.altura(linha);
    const vista = el?.clientHeight || atual.current.alturaVista;
    const deslocamento = el ? el.scrollTop : atual.current.rolagem;
    if (topo >= deslocamento && topo + altura <= deslocamento + vista) return;
    const novo = Math.max(0, topo - Math.max(0, (vista - altura) / 2));
    if (el) el.scrollTop = novo;
    ancora.current = { linha, rolagem: el ? el.scrollTop : novo };
    setRolagem(novo);
    setComSobra(false);
  }, []);

  const irPara = useCallback<IrParaLinha>(
    (linha, foco, selecao) => {
      if (!Number.isInteger(linha) || linha < 0 || linha >= atual.current.n) return;
      trazerParaVista(linha);
      if (foco) setPedido({ indice: linha, foco, selecao });
    },
    [trazerParaVista],
  );
  const soAVistaAntes = useCallback(() => setComSobra(false), []);
  useImperativeHandle(ref, () => ({ irPara, soAVistaAntes }), [irPara, soAVistaAntes]);

  // O pedido de foco é atendido depois do desenho que passou a incluir a linha pedida.
  useLayoutEffect(() => {
    if (!pedido) return;
    const linha = elemento?.querySelector(`[data-indice="${pedido.indice}"]`);
    const alvo = linha ? alvoDoFoco(linha, pedido.foco) : null;
    if (alvo) {
      alvo.focus({ preventScroll: true });
      if (pedido.selecao && alvo instanceof HTMLTextAreaElement) alvo.setSelectionRange(...pedido.selecao);
    }
    setPedido(null);
  }, [pedido, elemento]);

  // Segue a fala ativa quando ela muda ou o acompanhamento é ligado; não quando a vista muda de altura (a faixa da
  // busca aparecendo, a janela redimensionada): isso devolveria a vista à fala ativa logo depois de um salto.
  useLayoutEffect(() => {
    if (acompanhar && indiceAtivo >= 0) trazerParaVista(indiceAtivo);
  }, [indiceAtivo, acompanhar, trazerParaVista]);

  const aoFocar = (e: FocusEvent<HTMLDivElement>) => {
    const linha = (e.target as Element).closest('[data-fala-id]');
    setFocadaId(linha && e.currentTarget.contains(linha) ? linha.getAttribute('data-fala-id') : null);
  };
  const aoDesfocar = (e: FocusEvent<HTMLDivElement>) => {
    const destino = e.relatedTarget as Node | null;
    if (!destino || !e.currentTarget.contains(destino)) setFocadaId(null);
  };

  if (n === 0) return <p className="lista-vazia">Este documento ainda não tem falas para revisar.</p>;

  const focada = posicaoDaFala(falas, focadaId, palpiteFoco.current);
  palpiteFoco.current = focada;
  const extras = [focada, pedido?.indice ?? -1];
  let vista: readonly number[] = linhasDesenhadas(indice, rolagem, alturaVista, extras, sentido.current, comSobra);
  const anteriores = desenhadas.current;
  sobraIncompleta.current = false;
  if (comSobra && anteriores !== null && anteriores.comSobra && anteriores.falas === falas) {
    const soAVista = linhasDesenhadas(indice, rolagem, alturaVista, [], sentido.current, false);
    baseDaSobra.current ??= new Set(anteriores.linhas);
    const limitadas = limitarNovasNaSobra(vista, soAVista[0]!, soAVista.at(-1)! + 1, baseDaSobra.current, extras);
    vista = limitadas.linhas;
    sobraIncompleta.current = !limitadas.completa;
  }
  // Num salto ou numa tecla da busca, as linhas já desenhadas fora da vista ficam como estavam até a sobra chegar,
  // depois da pintura: desmontá-las ou redesenhá-las na tecla atrasaria a pintura, e a vista nova muitas vezes já
  // estava na sobra. Só valem para a mesma lista de falas.
  const mantidas = !comSobra && anteriores?.falas === falas ? anteriores.linhas : [];
  const linhas = mantidas.length === 0 ? vista : [...new Set([...vista, ...mantidas])].sort((a, b) => a - b);
  const naVista = mantidas.length === 0 ? null : new Set(vista);
  desenhadas.current = { falas, linhas, comSobra };
  vagas.current = atribuirVagas(vagas.current, linhas.map((i) => (falas[i] as Segmento).id));
  const vagaDe = vagas.current.porFala;
  const elementosAntes = elementos.current;
  elementos.current = new Map();
  const comuns: PropsComuns = {
    falantes,
    total: somenteLeitura ? -1 : n,
    buscando: busca !== '',
    opcoesBusca,
    limiarIncerteza,
    medidas,
    irPara,
    despachar,
    selecionar,
    tocarEm,
    estenderAte,
  };
  return (
    <div
      ref={definirElemento}
      className="lista-falas"
      role="list"
      aria-label="Falas da degravação"
      tabIndex={-1}
      onScroll={(e) => rolar(e.currentTarget.scrollTop)}
      onFocus={aoFocar}
      onBlur={aoDesfocar}
      onClick={(e) => {
        if (!e.shiftKey && sequencia) limparSequencia?.();
      }}
    >
      <div className="lista-conteudo" role="none" style={{ height: indice.alturaTotal() }}>
        {linhas.map((i) => {
          const fala = falas[i] as Segmento;
          const antes = elementosAntes.get(fala.id);
          const topo = indice.topo(i);
          const ativa = i === indiceAtivo;
          const valores: ValoresLinha = {
            fala,
            indice: i,
            ativa,
            selecionada: fala.id === selecionadaId,
            busca: busca !== '' && (ocorrencias?.temNaFala(i) ?? true) ? busca : '',
            naSequencia: sequencia !== null && i >= sequencia[0] && i <= sequencia[1],
            palavraOuvida: ativa ? palavraOuvida : -1,
          };
          // Fora da vista, antes de a sobra chegar, a linha fica como estava (ver `mantidas`).
          const mantida = naVista !== null && !naVista.has(i);
          const linha =
            antes !== undefined && (mantida || mesmaLinha(antes.linha.props, valores, comuns)) ? (
              antes.linha
            ) : (
              <LinhaFala {...comuns} {...valores} />
            );
          const posicionada: LinhaPosicionada =
            antes !== undefined && antes.linha === linha && antes.topo === topo
              ? antes
              : {
                  linha,
                  topo,
                  elemento: (
                    // O posicionamento fica fora da linha para que mudar o topo não a redesenhe.
                    <div key={vagaDe.get(fala.id)} role="none" className="lista-posicao" style={{ top: topo }}>
                      {linha}
                    </div>
                  ),
                };
          elementos.current.set(fala.id, posicionada);
          return posicionada.elemento;
        })}
      </div>
    </div>
  );
});
