// Lado da página do salvamento em segundo plano: manda ao worker só o que mudou e recebe o corpo pronto.
//
// Salvar um documento longo pela ponte comum monta e entrega um JSON de megabytes na thread
// principal, o que trava a tela a cada pausa na digitação. Aqui a página só calcula a diferença
// (comparação por identidade) e a posta; o worker monta o corpo e o devolve como Blob, que o
// transporte entrega sem copiar. Sem worker, ou se ele falhar, vale o caminho de sempre.
import type { Documento } from '../../comum/tipos';
import type { Ponte, ResultadoPonte } from '../../frame/ponte';
import { diferenca, type Diferenca } from './diferencaDocumento';
import { quandoOcioso } from './ocioso';

// Falas por mensagem da cópia inicial: poucos milissegundos de cópia cada uma.
const PARTE = 500;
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

// Uma parte leva alguns ms para copiar; outra só vai se a folga do período ocioso ainda couber nela.
const FOLGA_POR_PARTE_MS = 10;

export class CorpoEmSegundoPlano {
  private worker: WorkerMinimo | null;
  // A versão que o worker tem; null quando ele precisa receber o documento inteiro.
  private enviado: Documento | null = null;
  private proximo = 1;
  // Cópia inicial em andamento: o documento e quantas falas já foram.
  private preparo: { documento: Documento; enviadas: number; cancelar: () => void } | null = null;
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

  // Entrega a cópia inicial em partes pequenas (copiar 20.000 falas de uma vez trava a página por
  // centenas de ms), para que o primeiro salvamento já mande só a diferença.
  preparar(documento: Documento): void {
    const worker = this.worker;
    const falas = documento.segmentos;
    if (!worker || this.enviado !== null || this.preparo) return;
    if (falas === null || falas.length <= PARTE) {
      void this.pedir(documento, false).catch(() => {});
      return;
    }
    this.postar({ tipo: 'inteiro', documento: { ...documento, segmentos: falas.slice(0, PARTE) } }, false);
    this.preparo = { documento, enviadas: PARTE, cancelar: () => {} };
    // As partes vão quando a página está ociosa: uma tecla ou um quadro nunca esperam por elas.
    const proximas = (folga: () => number) => {
      const p = this.preparo;
      if (!p) return;
      do {
        this.postar({ tipo: 'anexar', segmentos: falas.slice(p.enviadas, p.enviadas + PARTE) }, false);
        p.enviadas += PARTE;
      } while (p.enviadas < falas.length && folga() > FOLGA_POR_PARTE_MS);
      if (p.enviadas >= falas.length) this.concluirPreparo();
      else p.cancelar = quandoOcioso(proximas);
    };
    this.preparo.cancelar = quandoOcioso(proximas);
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

  // Um salvamento no meio da cópia inicial manda o resto de uma vez, antes da diferença.
  private concluirPreparo(): void {
    const p = this.preparo;
    if (!p) return;
    p.cancelar();
    const falas = p.documento.segmentos ?? [];
    if (p.enviadas < falas.length) this.postar({ tipo: 'anexar', segmentos: falas.slice(p.enviadas) }, false);
    this.preparo = null;
    this.enviado = p.documento;
  }

  private postar(diferenca: Diferenca, montar: boolean): void {
    const pedido = this.proximo++;
    this.esperas.set(pedido, {
      resolver: () => {},
      rejeitar: () => {
        this.enviado = null;
      },
    });
    this.worker?.postMessage({ pedido, diferenca, montar });
  }

  private pedir(documento: Documento, montar: boolean): Promise<Blob | null> {
    const worker = this.worker;
    if (!worker) return Promise.reject(new Error('sem worker de salvamento'));
    try {
      this.concluirPreparo();
    } catch {
      this.preparo = null;
      this.enviado = null;
    }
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
    this.preparo?.cancelar();
    this.preparo = null;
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
