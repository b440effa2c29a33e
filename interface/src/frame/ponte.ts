// Cliente da ponte com o núcleo: cada método vinculado vira uma operação que sempre responde um registro de resultado.
import type {
  ArquivoSelecionado,
  Configuracoes,
  Documento,
  DocumentoAberto,
  EstadoApp,
  FormatoExportacao,
  NovoTrabalho,
} from '../comum/tipos';
import { previaDoInicio } from './previaDocumento';

export interface ResultadoPonte<T> {
  ok: boolean;
  valor?: T;
  mensagem?: string;
}

export const FALHA_GENERICA = 'Não foi possível concluir a solicitação.';

/** Métodos vinculados do núcleo: nome, argumentos e resultado, declarados uma única vez. */
export interface MetodosNucleo {
  Estado: { argumentos: []; valor: EstadoApp };
  SelecionarArquivos: { argumentos: []; valor: ArquivoSelecionado[] };
  ArquivosSoltos: { argumentos: [caminhos: string[]]; valor: ArquivoSelecionado[] };
  Iniciar: { argumentos: [ids: string[], novo: NovoTrabalho]; valor: null };
  AbrirDocumento: { argumentos: [id: string]; valor: DocumentoAberto | null };
  AbrirPendente: { argumentos: []; valor: DocumentoAberto | null };
  SalvarDocumento: { argumentos: [documento: Documento]; valor: null };
  ExportarDocumento: {
    argumentos: [id: string, formato: FormatoExportacao, base64: string];
    valor: string;
  };
  SalvarConfiguracoes: { argumentos: [configuracoes: Configuracoes]; valor: null };
  EscolherPasta: { argumentos: []; valor: string };
  Cancelar: { argumentos: [id: string]; valor: null };
  Repetir: { argumentos: [id: string]; valor: null };
  TelaPronta: { argumentos: []; valor: null };
  ConfirmarFechamento: { argumentos: []; valor: null };
}

export type NomeMetodo = keyof MetodosNucleo;

/** Objeto vinculado pelo shell: cada método devolve o resultado ou rejeita com o texto do erro. */
export type AppVinculado = {
  [M in NomeMetodo]: (...argumentos: MetodosNucleo[M]['argumentos']) => Promise<MetodosNucleo[M]['valor']>;
};

/** Funções de eventos do shell: `ligar` assina um evento e devolve quem encerra a assinatura. */
export interface EventosShell {
  ligar(evento: string, ouvinte: (dado: unknown) => void): () => void;
}

/** Resolução, pelo shell, dos caminhos de arquivos soltos na página (coordenadas do cliente). */
export type ResolucaoDrop = (x: number, y: number, arquivos: readonly File[]) => void;

type Operacao<M extends NomeMetodo> = (
  ...argumentos: MetodosNucleo[M]['argumentos']
) => Promise<ResultadoPonte<MetodosNucleo[M]['valor']>>;

export interface Ponte {
  estado: Operacao<'Estado'>;
  selecionarArquivos: Operacao<'SelecionarArquivos'>;
  arquivosSoltos: Operacao<'ArquivosSoltos'>;
  iniciar: Operacao<'Iniciar'>;
  /**
   * Com `aoComeco`, quando o shell entrega a resposta em partes, o começo do documento (cabeçalho e
   * primeiras falas) chega a `aoComeco` antes do resultado; o resultado é o mesmo.
   */
  abrirDocumento(id?: string, aoComeco?: (previa: Documento) => void): Promise<ResultadoPonte<DocumentoAberto | null>>;
  /** O documento pedido de fora (arquivo dado ao abrir o aplicativo, ou entregue depois por outra partida). */
  abrirPendente: Operacao<'AbrirPendente'>;
  salvarDocumento: Operacao<'SalvarDocumento'>;
  exportarDocumento: Operacao<'ExportarDocumento'>;
  salvarConfiguracoes: Operacao<'SalvarConfiguracoes'>;
  escolherPasta: Operacao<'EscolherPasta'>;
  cancelar: Operacao<'Cancelar'>;
  repetir: Operacao<'Repetir'>;
  pronta: Operacao<'TelaPronta'>;
  confirmarFechamento: Operacao<'ConfirmarFechamento'>;
  mudancas(ouvinte: (estado: EstadoApp) => void): () => void;
  arquivos(ouvinte: (arquivos: ArquivoSelecionado[]) => void): () => void;
  errosDrop(ouvinte: (mensagem: string) => void): () => void;
  fechamento(ouvinte: () => void): () => void;
  /** "abrir-pendente": há um documento pedido de fora à espera de `abrirPendente`. */
  aberturasPedidas(ouvinte: () => void): () => void;
  resolverDrop(x: number, y: number, arquivos: readonly File[]): void;
  /** SalvarDocumento com o vetor de argumentos já em JSON; só existe quando o shell oferece esse transporte. */
  salvarCorpo?: (corpo: Blob) => Promise<ResultadoPonte<null>>;
}

/** Transporte do shell para argumentos já em JSON (um Blob montado fora da thread principal). */
export type ChamadaCorpo = (metodo: 'SalvarDocumento', corpo: Blob) => Promise<unknown>;

/** Transporte do shell que entrega também o começo do texto da resposta, assim que ele chega. */
export type ChamadaComInicio = (
  metodo: 'AbrirDocumento',
  argumentos: [id: string],
  aoInicio: (texto: string) => void,
) => Promise<unknown>;

// Falas da prévia: mais que as de uma janela alta; o resto chega com o documento inteiro.
const FALAS_PREVIA = 40;

declare global {
  // Instalados pelo script do shell (/_shell.js) e por `instalarPonte`.
  var vbtApp: AppVinculado | undefined;
  var vbtEventos: EventosShell | undefined;
  var vbtSoltar: { resolver?: ResolucaoDrop } | undefined;
  var vbtChamarCorpo: ChamadaCorpo | undefined;
  var vbtChamarComInicio: ChamadaComInicio | undefined;
  var vbtPrimeiroEstado: (() => Promise<EstadoApp> | null) | undefined;
  var verbeta: Ponte | undefined;
}

/** Texto de uma falha do método vinculado: o próprio texto, a mensagem do erro ou o texto genérico. */
export function mensagemDeFalha(falha: unknown): string {
  if (typeof falha === 'string') return falha;
  if (falha instanceof Error) return falha.message;
  return FALHA_GENERICA;
}

// O valor da chamada, ou a falha dela com o texto para o usuário.
async function comoResultado<T>(chamada: () => Promise<T>): Promise<ResultadoPonte<T>> {
  try {
    return { ok: true, valor: await chamada() };
  } catch (falha) {
    return { ok: false, mensagem: mensagemDeFalha(falha) };
  }
}

export function criarPonte(
  app: AppVinculado,
  eventos: EventosShell,
  resolucao?: ResolucaoDrop,
  chamarCorpo?: ChamadaCorpo,
  chamarComInicio?: ChamadaComInicio,
): Ponte {
  function chamar<M extends NomeMetodo>(metodo: M): Operacao<M> {
    return (...argumentos) => {
      const fn = app[metodo] as unknown;
      // Um shell antigo sem o método não deve mostrar um erro técnico em inglês.
      if (typeof fn !== 'function') return Promise.resolve({ ok: false, mensagem: FALHA_GENERICA });
      return comoResultado(() => (fn as (...a: unknown[]) => Promise<MetodosNucleo[M]['valor']>).apply(app, argumentos));
    };
  }

  const abrir = chamar('AbrirDocumento');
  const abrirComComeco = async (id: string, aoComeco: (previa: Documento) => void) => {
    const aoInicio = (texto: string) => {
      const previa = previaDoInicio(texto, FALAS_PREVIA);
      if (previa) aoComeco(previa);
    };
    return comoResultado(() => chamarComInicio!('AbrirDocumento', [id], aoInicio) as Promise<DocumentoAberto | null>);
  };

  return {
    estado: chamar('Estado'),
    selecionarArquivos: chamar('SelecionarArquivos'),
    arquivosSoltos: chamar('ArquivosSoltos'),
    iniciar: chamar('Iniciar'),
    abrirDocumento: (id, aoComeco) => (aoComeco && chamarComInicio ? abrirComComeco(id ?? '', aoComeco) : abrir(id ?? '')),
    abrirPendente: chamar('AbrirPendente'),
    salvarDocumento: chamar('SalvarDocumento'),
    exportarDocumento: chamar('ExportarDocumento'),
    salvarConfiguracoes: chamar('SalvarConfiguracoes'),
    escolherPasta: chamar('EscolherPasta'),
    cancelar: chamar('Cancelar'),
    repetir: chamar('Repetir'),
    pronta: chamar('TelaPronta'),
    confirmarFechamento: chamar('ConfirmarFechamento'),
    mudancas: (ouvinte) =>
      eventos.ligar('estado', (dado) => {
        if (typeof dado === 'object' && dado !== null) ouvinte(dado as EstadoApp);
      }),
    arquivos: (ouvinte) =>
      eventos.ligar('arquivos', (dado) => {
        if (Array.isArray(dado)) ouvinte(dado as ArquivoSelecionado[]);
      }),
    errosDrop: (ouvinte) =>
      eventos.ligar('erro-drop', (dado) => ouvinte(typeof dado === 'string' ? dado : String(dado ?? ''))),
    fechamento: (ouvinte) => eventos.ligar('fechar-app', () => ouvinte()),
    aberturasPedidas: (ouvinte) => eventos.ligar('abrir-pendente', () => ouvinte()),
    resolverDrop: (x, y, arquivos) => {
      resolucao?.(x, y, arquivos);
    },
    salvarCorpo: chamarCorpo
      ? (corpo) => comoResultado(() => chamarCorpo('SalvarDocumento', corpo).then(() => null))
      : undefined,
  };
}

/** Instala o cliente global `verbeta` quando o objeto vinculado e as funções de eventos existem. */
export function instalarPonte(escopo: typeof globalThis = globalThis): Ponte | undefined {
  const app = escopo.vbtApp;
  const eventos = escopo.vbtEventos;
  if (typeof app !== 'object' || app === null || typeof eventos?.ligar !== 'function') return undefined;
  const resolver = escopo.vbtSoltar?.resolver;
  const chamarCorpo = escopo.vbtChamarCorpo;
  const chamarComInicio = escopo.vbtChamarComInicio;
  escopo.verbeta = criarPonte(
    app,
    eventos,
    typeof resolver === 'function' ? resolver : undefined,
    typeof chamarCorpo === 'function' ? chamarCorpo : undefined,
    typeof chamarComInicio === 'function' ? chamarComInicio : undefined,
  );
  return escopo.verbeta;
}

export function obterPonte(): Ponte | undefined {
  return globalThis.verbeta;
}
