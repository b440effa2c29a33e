// Ponte falsa e tipada para testes: registra as chamadas, responde o que o teste pedir e emite eventos.
import type { ArquivoSelecionado, EstadoApp } from '../comum/tipos';
import type { Ponte, ResultadoPonte } from './ponte';

type Operacoes = Omit<
  Ponte,
  'mudancas' | 'arquivos' | 'errosDrop' | 'fechamento' | 'aberturasPedidas' | 'resolverDrop' | 'salvarCorpo'
>;
export type NomeOperacao = keyof Operacoes;

type ValorDe<N extends NomeOperacao> = Awaited<ReturnType<Operacoes[N]>> extends ResultadoPonte<infer T>
  ? T
  : never;

/** Resposta fixa, ou função dos argumentos (pode demorar, falhar ou lançar). */
export type RespostaFalsa<N extends NomeOperacao> =
  | ResultadoPonte<ValorDe<N>>
  | ((...argumentos: Parameters<Operacoes[N]>) => ResultadoPonte<ValorDe<N>> | Promise<ResultadoPonte<ValorDe<N>>>);

export type RespostasFalsas = { [N in NomeOperacao]?: RespostaFalsa<N> };

export interface ChamadaFalsa {
  operacao: NomeOperacao | 'resolverDrop';
  argumentos: unknown[];
}

export type EventoFalso = 'estado' | 'arquivos' | 'erro-drop' | 'fechar-app' | 'abrir-pendente';

export interface PonteFalsa extends Ponte {
  chamadas: ChamadaFalsa[];
  /** Argumentos de cada chamada de uma operação, em ordem. */
  chamadasDe(operacao: NomeOperacao | 'resolverDrop'): unknown[][];
  responder<N extends NomeOperacao>(operacao: N, resposta: RespostaFalsa<N>): void;
  emitir(evento: EventoFalso, dado?: unknown): void;
  ouvintes(evento: EventoFalso): number;
}

export function estadoFalso(parcial: Partial<EstadoApp> = {}): EstadoApp {
  return {
    trabalhos: [],
    configuracoes: {
      pastaDocumentos: '/home/ana/Documentos/Verbeta',
      servidor: 'https://transcricao.exemplo.com.br',
      ffmpeg: 'ffmpeg',
      ffprobe: 'ffprobe',
    },
    desenvolvimento: false,
    servidorAdministrador: false,
    ...parcial,
  };
}

function respostasPadrao(): RespostasFalsas {
  return {
    estado: { ok: true, valor: estadoFalso() },
    selecionarArquivos: { ok: true, valor: [] as ArquivoSelecionado[] },
    arquivosSoltos: { ok: true, valor: [] as ArquivoSelecionado[] },
    abrirDocumento: { ok: true, valor: null },
    abrirPendente: { ok: true, valor: null },
    exportarDocumento: { ok: true, valor: '' },
    escolherPasta: { ok: true, valor: '' },
  };
}

export function criarPonteFalsa(respostas: RespostasFalsas = {}): PonteFalsa {
  const tabela: RespostasFalsas = { ...respostasPadrao(), ...respostas };
  const chamadas: ChamadaFalsa[] = [];
  const assinantes = new Map<EventoFalso, Set<(dado: unknown) => void>>();

  function operacao<N extends NomeOperacao>(nome: N): Operacoes[N] {
    const fn = async (...argumentos: unknown[]) => {
      // Funções (como o aviso do começo do documento) não são dados da chamada: a resposta as recebe.
      chamadas.push({ operacao: nome, argumentos: argumentos.filter((a) => typeof a !== 'function') });
      const resposta = tabela[nome] as RespostaFalsa<N> | undefined;
      if (resposta === undefined) return { ok: true, valor: null };
      if (typeof resposta === 'function') {
        return await (resposta as (...a: unknown[]) => unknown)(...argumentos);
      }
      return resposta;
    };
    return fn as unknown as Operacoes[N];
  }

  function ligar(evento: EventoFalso, ouvinte: (dado: unknown) => void): () => void {
    const conjunto = assinantes.get(evento) ?? new Set();
    assinantes.set(evento, conjunto);
    const proprio = (dado: unknown) => ouvinte(dado);
    conjunto.add(proprio);
    return () => {
      conjunto.delete(proprio);
    };
  }

  return {
    estado: operacao('estado'),
    selecionarArquivos: operacao('selecionarArquivos'),
    arquivosSoltos: operacao('arquivosSoltos'),
    iniciar: operacao('iniciar'),
    abrirDocumento: operacao('abrirDocumento'),
    abrirPendente: operacao('abrirPendente'),
    salvarDocumento: operacao('salvarDocumento'),
    exportarDocumento: operacao('exportarDocumento'),
    salvarConfiguracoes: operacao('salvarConfiguracoes'),
    escolherPasta: operacao('escolherPasta'),
    cancelar: operacao('cancelar'),
    repetir: operacao('repetir'),
    pronta: operacao('pronta'),
    confirmarFechamento: operacao('confirmarFechamento'),
    mudancas: (ouvinte) => ligar('estado', (d) => ouvinte(d as EstadoApp)),
    arquivos: (ouvinte) => ligar('arquivos', (d) => ouvinte(d as ArquivoSelecionado[])),
    errosDrop: (ouvinte) => ligar('erro-drop', (d) => ouvinte(String(d))),
    fechamento: (ouvinte) => ligar('fechar-app', () => ouvinte()),
    aberturasPedidas: (ouvinte) => ligar('abrir-pendente', () => ouvinte()),
    resolverDrop: (x, y, arquivos) => {
      chamadas.push({ operacao: 'resolverDrop', argumentos: [x, y, arquivos] });
    },
    chamadas,
    chamadasDe: (nome) => chamadas.filter((c) => c.operacao === nome).map((c) => c.argumentos),
    responder: (nome, resposta) => {
      (tabela as Record<string, unknown>)[nome] = resposta;
    },
    emitir: (evento, dado) => {
      for (const ouvinte of [...(assinantes.get(evento) ?? [])]) ouvinte(dado);
    },
    ouvintes: (evento) => assinantes.get(evento)?.size ?? 0,
  };
}
