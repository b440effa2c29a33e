// Runtime do shell (/_shell.js) sob o cliente da ponte: transporte das chamadas, eventos e alvo de soltura.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import codigoShell from '../../../shell/recursos/shell.js?raw';
import { documento, fala } from '../editor/modelo/documentoDeTeste';
import { FALHA_GENERICA, instalarPonte, type Ponte } from './ponte';

class FonteFalsa {
  static criadas: FonteFalsa[] = [];
  readyState = 0;
  private ouvintes = new Map<string, ((e: { data?: string }) => void)[]>();
  constructor(readonly url: string) {
    FonteFalsa.criadas.push(this);
  }
  addEventListener(nome: string, ouvinte: (e: { data?: string }) => void) {
    this.ouvintes.set(nome, [...(this.ouvintes.get(nome) ?? []), ouvinte]);
  }
  disparar(nome: string, data?: string) {
    this.ouvintes.get(nome)?.forEach((o) => o({ data }));
  }
}

function resposta(corpo: unknown, status = 200) {
  return new Response(typeof corpo === 'string' ? corpo : JSON.stringify(corpo), { status });
}

let fetchFalso: ReturnType<typeof vi.fn>;
let ponte: Ponte;

beforeEach(() => {
  FonteFalsa.criadas = [];
  // Sem resposta combinada, o pedido fica no ar (o do primeiro estado, feito ao carregar, por exemplo).
  fetchFalso = vi.fn(() => new Promise(() => {}));
  vi.stubGlobal('fetch', fetchFalso);
  vi.stubGlobal('EventSource', FonteFalsa);
  new Function(codigoShell)();
  fetchFalso.mockClear();
  const instalada = instalarPonte();
  if (!instalada) throw new Error('o runtime não instalou a ponte');
  ponte = instalada;
});

afterEach(() => {
  vi.unstubAllGlobals();
  delete globalThis.vbtApp;
  delete globalThis.vbtEventos;
  delete globalThis.vbtSoltar;
  delete globalThis.vbtChamarCorpo;
  delete globalThis.vbtPrimeiroEstado;
  delete globalThis.verbeta;
  sessionStorage.clear();
});

describe('chamadas', () => {
  it('faz POST em /_ponte/<Método> com o vetor dos argumentos, mesmo vazio', async () => {
    fetchFalso.mockResolvedValueOnce(resposta({ ok: true, valor: { trabalhos: [] } }));
    fetchFalso.mockResolvedValueOnce(resposta({ ok: true, valor: null }));
    await expect(ponte.estado()).resolves.toEqual({ ok: true, valor: { trabalhos: [] } });
    await ponte.iniciar(['a', 'b'], { titulo: 'T', modelo: 'juridico', metadados: {}, vocabulario: [], separarFalantes: true });
    const [[url1, init1], [url2, init2]] = fetchFalso.mock.calls as [[string, RequestInit], [string, RequestInit]];
    expect([url1, init1.method, init1.body]).toEqual(['/_ponte/Estado', 'POST', '[]']);
    expect(url2).toBe('/_ponte/Iniciar');
    expect(JSON.parse(String(init2.body))).toEqual([
      ['a', 'b'],
      { titulo: 'T', modelo: 'juridico', metadados: {}, vocabulario: [], separarFalantes: true },
    ]);
  });

  it.each([
    ['falha do núcleo', () => Promise.resolve(resposta({ ok: false, mensagem: 'Formato de exportação inválido.' })), 'Formato de exportação inválido.'],
    ['recusa do servidor', () => Promise.resolve(resposta('proibido', 403)), FALHA_GENERICA],
    ['corpo que não é JSON', () => Promise.resolve(resposta('<html>')), FALHA_GENERICA],
    ['rede fora do ar', () => Promise.reject(new TypeError('Failed to fetch')), FALHA_GENERICA],
  ])('%s vira a mensagem certa', async (_caso, responder, mensagem) => {
    fetchFalso.mockImplementationOnce(responder);
    await expect(ponte.exportarDocumento('d', 'docx', '')).resolves.toEqual({ ok: false, mensagem });
  });
});

describe('token da sessão', () => {
  const token = '0123456789abcdef0123456789abcdef';
  // Carrega o runtime como a página carregaria no endereço dado e devolve o token de cada chamada à ponte e o
  // endereço do fluxo de eventos.
  async function carregar(endereco: string) {
    history.replaceState(null, '', endereco);
    fetchFalso.mockClear();
    FonteFalsa.criadas = [];
    new Function(codigoShell)();
    const carregada = instalarPonte()!;
    await carregada.pronta();
    carregada.mudancas(() => {});
    const chamadas = fetchFalso.mock.calls as unknown as [string, RequestInit][];
    return {
      tokens: chamadas.map(([, init]) => (init.headers as Record<string, string>)['X-Verbeta-Token']),
      eventos: FonteFalsa.criadas.map((f) => f.url),
    };
  }

  beforeEach(() => {
    fetchFalso.mockResolvedValue(resposta({ ok: true, valor: null }));
  });

  it('vem do fragmento do endereço, sai da barra de endereço e vai em cada chamada e no fluxo de eventos', async () => {
    const { tokens, eventos } = await carregar(`/?x=1#t=${token}`);
    expect([location.pathname, location.search, location.hash]).toEqual(['/', '?x=1', '']);
    // O primeiro estado, pedido ao carregar, também leva o token.
    expect(fetchFalso.mock.calls.map(([url]) => url)).toEqual(['/_ponte/Estado', '/_ponte/TelaPronta']);
    expect(tokens).toEqual([token, token]);
    expect(eventos).toEqual([`/_eventos?t=${token}`]);
  });

  it('sobrevive a recarregar a aba; um endereço com outro token o substitui; sem nada guardado, vai vazio', async () => {
    await carregar(`/#t=${token}`);
    expect((await carregar('/')).tokens).toEqual([token, token]);
    const outro = 'fedcba9876543210fedcba9876543210';
    await carregar(`/#t=${outro}`);
    expect((await carregar('/')).tokens).toEqual([outro, outro]);

    // Uma aba nova (armazenamento vazio) ou um valor adulterado não dão token algum.
    sessionStorage.clear();
    expect(await carregar('/')).toEqual({ tokens: ['', ''], eventos: ['/_eventos?t='] });
    sessionStorage.setItem('vbt-token', 'x"; alert(1)');
    expect((await carregar('/')).tokens).toEqual(['', '']);
  });

  it('com o armazenamento bloqueado, o token do endereço ainda vale nesta carga', async () => {
    const bloqueio = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('bloqueado', 'SecurityError');
    });
    try {
      expect((await carregar(`/#t=${token}`)).tokens).toEqual([token, token]);
    } finally {
      bloqueio.mockRestore();
    }
  });
});

describe('primeiro estado', () => {
  it('é pedido ao carregar e entregue uma só vez; uma falha não impede o carregamento', async () => {
    const estado = { trabalhos: [] };
    fetchFalso.mockResolvedValueOnce(resposta({ ok: true, valor: estado }));
    new Function(codigoShell)();
    expect(fetchFalso.mock.calls.map(([url]) => url)).toEqual(['/_ponte/Estado']);
    const pedido = globalThis.vbtPrimeiroEstado?.();
    expect(globalThis.vbtPrimeiroEstado?.()).toBeNull();
    await expect(pedido).resolves.toEqual(estado);

    fetchFalso.mockImplementationOnce(() => {
      throw new TypeError('fetch indisponível');
    });
    new Function(codigoShell)();
    expect(globalThis.vbtPrimeiroEstado?.()).toBeNull();
    expect(typeof globalThis.vbtApp?.Estado).toBe('function');
  });
});

describe('eventos', () => {
  it('abre um só fluxo, decodifica os dados e respeita o desligamento', () => {
    const estados = vi.fn();
    const fechar = vi.fn();
    const desligar = ponte.mudancas(estados);
    ponte.fechamento(fechar);
    expect(FonteFalsa.criadas.map((f) => f.url)).toEqual(['/_eventos?t=']);
    const [fonte] = FonteFalsa.criadas;
    fonte?.disparar('estado', '{"trabalhos":[],"desenvolvimento":true}');
    fonte?.disparar('fechar-app', '');
    desligar();
    fonte?.disparar('estado', '{"trabalhos":null}');
    expect(estados.mock.calls).toEqual([[{ trabalhos: [], desenvolvimento: true }]]);
    expect(fechar).toHaveBeenCalledTimes(1);
  });

  it('busca o estado atual ao conectar e a cada reconexão: um estado empurrado antes disso se perdeu', async () => {
    const estados = vi.fn();
    ponte.mudancas(estados);
    const [fonte] = FonteFalsa.criadas;
    fetchFalso.mockResolvedValueOnce(resposta({ ok: true, valor: { trabalhos: [] } }));
    fonte?.disparar('open');
    await vi.waitFor(() => expect(estados).toHaveBeenCalledWith({ trabalhos: [] }));
    fetchFalso.mockResolvedValueOnce(resposta({ ok: true, valor: { trabalhos: [], desenvolvimento: true } }));
    fonte?.disparar('open');
    await vi.waitFor(() => expect(estados).toHaveBeenLastCalledWith({ trabalhos: [], desenvolvimento: true }));
    expect(fetchFalso.mock.calls.map(([url]) => url)).toEqual(['/_ponte/Estado', '/_ponte/Estado']);
  });
});

describe('corpo pronto', () => {
  it('leva o Blob como corpo de SalvarDocumento e traduz as respostas como as outras chamadas', async () => {
    const corpo = new Blob(['[{"id":"d"}]'], { type: 'application/json' });
    fetchFalso.mockResolvedValueOnce(resposta({ ok: true, valor: null }));
    fetchFalso.mockResolvedValueOnce(resposta({ ok: false, mensagem: 'Abra o documento antes de salvar.' }));
    await expect(ponte.salvarCorpo?.(corpo)).resolves.toEqual({ ok: true, valor: null });
    await expect(ponte.salvarCorpo?.(corpo)).resolves.toEqual({ ok: false, mensagem: 'Abra o documento antes de salvar.' });
    const [url, init] = fetchFalso.mock.calls[0] as [string, RequestInit];
    expect([url, init.method, init.body]).toEqual(['/_ponte/SalvarDocumento', 'POST', corpo]);
  });
});

describe('resposta com começo', () => {
  const aberto = { documento: documento(Array.from({ length: 400 }, (_, i) => fala(`s${i}`, `Fala número ${i} da audiência`))) };
  const emPartes = (texto: string, corte: number) => {
    const bytes = new TextEncoder().encode(texto);
    return new Response(
      new ReadableStream({
        start(c) {
          c.enqueue(bytes.slice(0, corte));
          c.enqueue(bytes.slice(corte));
          c.close();
        },
      }),
    );
  };

  it('mostra as primeiras falas assim que chegam e responde o documento inteiro', async () => {
    const texto = JSON.stringify({ ok: true, valor: aberto });
    fetchFalso.mockResolvedValueOnce(emPartes(texto, 17_000));
    const previas: string[][] = [];
    const r = await ponte.abrirDocumento('doc', (p) => previas.push((p.segmentos ?? []).map((s) => s.id)));
    expect(r).toEqual({ ok: true, valor: aberto });
    expect(previas).toHaveLength(1);
    expect(previas[0]!.length).toBeGreaterThan(10);
    expect(previas[0]).toEqual(aberto.documento.segmentos!.slice(0, previas[0]!.length).map((s) => s.id));
    expect(JSON.parse(fetchFalso.mock.calls[0]![1].body)).toEqual(['doc']);
  });

  it('resposta pequena ou de falha: sem prévia, o mesmo resultado de sempre', async () => {
    fetchFalso.mockResolvedValueOnce(emPartes(JSON.stringify({ ok: true, valor: null }), 5));
    fetchFalso.mockResolvedValueOnce(emPartes(JSON.stringify({ ok: false, mensagem: 'O arquivo não existe.' }), 5));
    const previa = vi.fn();
    expect(await ponte.abrirDocumento('', previa)).toEqual({ ok: true, valor: null });
    expect(await ponte.abrirDocumento('', previa)).toEqual({ ok: false, mensagem: 'O arquivo não existe.' });
    expect(previa).not.toHaveBeenCalled();
  });
});

describe('alvo de soltura', () => {
  it('aceita o elemento marcado ou seus filhos, fora de trecho inerte, e recusa o resto', () => {
    document.body.innerHTML =
      '<section id="area" style="--verbeta-soltar: drop"><button id="dentro">x</button></section><p id="fora">y</p>' +
      '<div inert><section style="--verbeta-soltar: drop"><i id="inerte">z</i></section></div>';
    const alvos: Record<string, Element | null> = {
      dentro: document.getElementById('dentro'),
      inerte: document.getElementById('inerte'),
      area: document.getElementById('area'),
      fora: document.getElementById('fora'),
      nada: null,
    };
    let atual: Element | null = null;
    document.elementFromPoint = () => atual;
    const resultado = Object.fromEntries(
      Object.entries(alvos).map(([nome, el]) => {
        atual = el;
        return [nome, globalThis.vbtSoltar && (globalThis.vbtSoltar as { alvo(x: number, y: number): boolean }).alvo(5, 5)];
      }),
    );
    expect(resultado).toEqual({ dentro: true, inerte: false, area: true, fora: false, nada: false });
  });
});
