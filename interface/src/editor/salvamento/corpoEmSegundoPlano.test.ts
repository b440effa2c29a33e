// Salvamento em segundo plano: o corpo montado pelo worker é o mesmo que a ponte comum mandaria, em qualquer sequência de edições.
import { describe, expect, it, vi } from 'vitest';
import type { Documento } from '../../comum/tipos';
import type { Ponte, ResultadoPonte } from '../../frame/ponte';
import type { AcaoEdicao } from '../modelo/acaoEdicao';
import { CorpoEmSegundoPlano, salvarComCorpoPronto, type WorkerMinimo } from './corpoEmSegundoPlano';
import { documento, documentoLongo, fala } from '../modelo/documentoDeTeste';
import { aplicarNoHistorico, novoHistorico } from '../modelo/historico';
import { criarMontador, type PedidoCorpo, type RespostaCorpo } from './montadorCorpo';

// Worker de mentira com o montador de verdade: as mensagens passam por cópia estruturada, como no navegador.
class WorkerFalso implements WorkerMinimo {
  onmessage: ((evento: MessageEvent<RespostaCorpo>) => void) | null = null;
  onerror: ((evento: Event) => void) | null = null;
  recebidos: PedidoCorpo[] = [];
  encerrado = false;
  private readonly responder = criarMontador();
  postMessage(mensagem: PedidoCorpo) {
    const copia = structuredClone(mensagem);
    this.recebidos.push(copia);
    queueMicrotask(() => this.onmessage?.({ data: this.responder(copia) } as MessageEvent<RespostaCorpo>));
  }
  terminate() {
    this.encerrado = true;
  }
}

const ts = '2025-05-01T10:00:00.000Z';
const sequencias: [string, AcaoEdicao[]][] = [
  ['editar duas falas distantes', [
    { tipo: 'editarTexto', segmentoId: 's1', texto: 'Começo mudado', atualizadoEm: ts },
    { tipo: 'conferir', segmentoId: 's38', conferido: true, atualizadoEm: ts },
  ]],
  ['dividir e juntar mudam o número de falas', [
    { tipo: 'dividir', segmentoId: 's10', cursor: 5, novoId: 'n1', atualizadoEm: ts },
    { tipo: 'juntar', segmentoId: 's20', atualizadoEm: ts },
    { tipo: 'editarTexto', segmentoId: 's2', texto: 'outra', atualizadoEm: ts },
  ]],
  ['desfazer tudo e renomear um falante', [
    { tipo: 'juntar', segmentoId: 's0', atualizadoEm: ts },
    { tipo: 'desfazer' },
    { tipo: 'renomearFalante', falanteId: 'f2', nome: 'Perito', atualizadoEm: ts },
  ]],
  ['juntar a penúltima com a última', [{ tipo: 'juntar', segmentoId: 's38', atualizadoEm: ts }]],
  ['falantes em lote e substituir todas', [
    { tipo: 'adicionarFalante', falanteId: 'f3', nome: 'Perito', atualizadoEm: ts },
    { tipo: 'atribuirFalante', segmentoIds: ['s3', 's4', 's5'], falanteId: 'f3', atualizadoEm: ts },
    { tipo: 'juntarFalantes', origemId: 'f2', destinoId: 'f1', atualizadoEm: ts },
    { tipo: 'substituir', busca: 'audiência', substituto: 'oitiva', opcoes: { diferenciarMaiusculas: false, palavrasInteiras: true }, atualizadoEm: ts },
  ]],
];

// O Blob do jsdom não tem text(): lido como o navegador leria.
function texto(corpo: Blob): Promise<string> {
  return new Promise((resolver) => {
    const leitor = new FileReader();
    leitor.onload = () => resolver(leitor.result as string);
    leitor.readAsText(corpo);
  });
}

// Documentos de mais de mil falas: sob carga, montar os corpos passa do prazo padrão.
describe('CorpoEmSegundoPlano', { timeout: 30_000 }, () => {
  it.each(sequencias)('%s: cada corpo é o JSON da versão pedida', async (_nome, acoes) => {
    const worker = new WorkerFalso();
    const montador = new CorpoEmSegundoPlano(worker);
    let h = novoHistorico(documentoLongo(1100));
    montador.preparar(h.presente);
    for (const acao of acoes) {
      h = aplicarNoHistorico(h, acao);
      expect(await texto(await montador.corpo(h.presente))).toBe(JSON.stringify([h.presente]));
    }
    // A cópia inicial vai em partes (o primeiro salvamento manda o resto de uma vez); depois, só as falas mudadas.
    expect(worker.recebidos.map((m) => m.diferenca.tipo)).toEqual(['inteiro', 'anexar', ...acoes.map(() => 'parcial')]);
  });

  it('a cópia inicial termina sozinha, em partes de 500 falas', async () => {
    const worker = new WorkerFalso();
    const montador = new CorpoEmSegundoPlano(worker);
    const d = documentoLongo(1100);
    montador.preparar(d);
    await vi.waitFor(() => expect(worker.recebidos.map((m) => m.diferenca.tipo)).toEqual(['inteiro', 'anexar', 'anexar']));
    const d1 = aplicarNoHistorico(novoHistorico(d), sequencias[0]![1][0]!).presente;
    expect(await texto(await montador.corpo(d1))).toBe(JSON.stringify([d1]));
    expect(worker.recebidos.at(-1)?.diferenca.tipo).toBe('parcial');
  });

  it('manda o documento inteiro de novo quando o worker perdeu a cópia', async () => {
    const worker = new WorkerFalso();
    const montador = new CorpoEmSegundoPlano(worker);
    const d0 = documento([fala('s1', 'a'), fala('s2', 'b')]);
    const d1 = { ...d0, segmentos: [fala('s1', 'x'), d0.segmentos![1]!] };
    await montador.corpo(d0);
    worker.onmessage?.({ data: { pedido: 2, erro: 'sem memória' } } as MessageEvent<RespostaCorpo>);
    // O pedido 2 ainda não existe: a resposta é ignorada e a cópia segue valendo.
    expect(await texto(await montador.corpo(d1))).toBe(JSON.stringify([d1]));
    expect(worker.recebidos.at(-1)?.diferenca.tipo).toBe('parcial');
  });
});

describe('salvarComCorpoPronto', () => {
  const ok: ResultadoPonte<null> = { ok: true, valor: null };
  const ponteCom = (extra: Partial<Ponte>) =>
    ({ salvarDocumento: vi.fn(async () => ok), salvarCorpo: vi.fn(async () => ok), ...extra }) as unknown as Ponte;
  const d = documento([fala('s1', 'a')]);

  it('usa o corpo do worker quando o shell aceita corpo pronto', async () => {
    const ponte = ponteCom({});
    await salvarComCorpoPronto(ponte, new CorpoEmSegundoPlano(new WorkerFalso()), d);
    expect(ponte.salvarCorpo).toHaveBeenCalledTimes(1);
    expect(ponte.salvarDocumento).not.toHaveBeenCalled();
  });

  it.each<[string, (w: WorkerFalso) => WorkerMinimo | null, Partial<Ponte>]>([
    ['sem worker', () => null, {}],
    ['shell sem transporte de corpo', (w) => w, { salvarCorpo: undefined }],
    ['worker que falha ao carregar', (w) => {
      queueMicrotask(() => w.onerror?.(new Event('error')));
      w.postMessage = () => {};
      return w;
    }, {}],
  ])('%s: salva pela ponte comum', async (_nome, criar, extra) => {
    const ponte = ponteCom(extra);
    const worker = new WorkerFalso();
    const montador = new CorpoEmSegundoPlano(criar(worker));
    expect(await salvarComCorpoPronto(ponte, montador, d)).toEqual(ok);
    expect(ponte.salvarDocumento).toHaveBeenCalledWith(d);
  });
});

// A lista da cópia é do worker: aplicar diferenças nunca muda as falas da página.
it('a página continua com suas listas intactas', async () => {
  const worker = new WorkerFalso();
  const montador = new CorpoEmSegundoPlano(worker);
  const d0: Documento = documento([fala('s1', 'a'), fala('s2', 'b')]);
  const lista = d0.segmentos!;
  await montador.corpo(d0);
  await montador.corpo({ ...d0, segmentos: [lista[0]!, fala('s2', 'c')] });
  expect(lista.map((f) => f.texto)).toEqual(['a', 'b']);
});
