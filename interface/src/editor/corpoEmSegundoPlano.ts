// Lado da página do salvamento em segundo plano: manda ao worker só o que mudou e recebe o corpo pronto.
//
// Salvar um documento longo pela ponte comum monta e entrega um JSON de megabytes na thread
// principal, o que trava a tela a cada pausa na digitação. Aqui a página só calcula a diferença
// (comparação por identidade) e a posta; o worker monta o corpo e o devolve como Blob, que o
// transporte entrega sem copiar. Sem worker, ou se ele falhar, vale o caminho de sempre.
import type { Documento } from '../comum/tipos';
import type { Ponte, ResultadoPonte } from '../frame/ponte';
import { diferenca } from './diferencaDocumento';
import type { PedidoCorpo, RespostaCorpo } from './montadorCorpo';

export interface WorkerMinimo {
  postMessage(mensagem: PedidoCorpo): void;
  terminate(): void;
  onmessage: ((evento: MessageEvent<RespostaCorpo>) => void) | null;
  onerror: ((evento: Event) => void) | null;
}

interface Espera {
  resolver(corpo: Blob | null): void;
  rejeitar(erro: Error): void;
}

export function criarWorkerSalvamento(): WorkerMinimo | null {
  if (typeof Worker !== 'function') return null;
  try {
    return new Worker(new URL('./montadorCorpo.worker.ts', import.meta.url), { type: 'module' }) as WorkerMinimo;
  } catch {
    return null;
  }
}

export class CorpoEmSegundoPlano {
  private worker: WorkerMinimo | null;
  // A versão que o worker tem; null quando ele precisa receber o documento inteiro.
  private enviado: Documento | null = null;
  private proximo = 1;
  private readonly esperas = new Map<number, Espera>();

  constructor(worker: WorkerMinimo | null) {
    this.worker = worker;
    if (!worker) return;
    worker.onmessage = (evento) => this.receber(evento.data);
    worker.onerror = () => this.desistir('o worker do salvamento falhou');
  }

  get disponivel(): boolean {
    return this.worker !== null;
  }

  // Entrega a cópia inicial, para que o primeiro salvamento já mande só a diferença.
  preparar(documento: Documento): void {
    if (this.worker && this.enviado === null) void this.pedir(documento, false).catch(() => {});
  }

  // Corpo JSON de SalvarDocumento para esta versão. Os pedidos precisam vir na ordem dos salvamentos.
  corpo(documento: Documento): Promise<Blob> {
    return this.pedir(documento, true).then((corpo) => {
      if (!corpo) throw new Error('o worker do salvamento não montou o corpo');
      return corpo;
    });
  }

  encerrar(): void {
    this.desistir('o salvamento em segundo plano foi encerrado');
  }

  private pedir(documento: Documento, montar: boolean): Promise<Blob | null> {
    const worker = this.worker;
    if (!worker) return Promise.reject(new Error('sem worker de salvamento'));
    const pedido = this.proximo++;
    const promessa = new Promise<Blob | null>((resolver, rejeitar) => this.esperas.set(pedido, { resolver, rejeitar }));
    try {
      worker.postMessage({ pedido, diferenca: diferenca(this.enviado, documento), montar });
      this.enviado = documento;
    } catch (erro) {
      this.esperas.delete(pedido);
      this.enviado = null;
      return Promise.reject(erro instanceof Error ? erro : new Error(String(erro)));
    }
    return promessa;
  }

  private receber(resposta: RespostaCorpo): void {
    const espera = this.esperas.get(resposta.pedido);
    if (!espera) return;
    this.esperas.delete(resposta.pedido);
    if ('erro' in resposta) {
      // A cópia do worker se perdeu: o próximo pedido manda o documento inteiro.
      this.enviado = null;
      espera.rejeitar(new Error(resposta.erro));
    } else {
      espera.resolver(resposta.corpo);
    }
  }

  private desistir(motivo: string): void {
    this.worker?.terminate();
    this.worker = null;
    this.enviado = null;
    for (const espera of this.esperas.values()) espera.rejeitar(new Error(motivo));
    this.esperas.clear();
  }
}

// SalvarDocumento pelo worker quando o shell aceita um corpo pronto; senão, ou se o worker falhar, pela ponte comum.
export async function salvarComCorpoPronto(
  ponte: Ponte,
  montador: CorpoEmSegundoPlano,
  documento: Documento,
): Promise<ResultadoPonte<null>> {
  if (montador.disponivel && ponte.salvarCorpo) {
    let corpo: Blob | null = null;
    try {
      corpo = await montador.corpo(documento);
    } catch {
      // O caminho de sempre ainda salva esta versão.
    }
    if (corpo) return ponte.salvarCorpo(corpo);
  }
  return ponte.salvarDocumento(documento);
}
