// Picos da forma de onda: o pedido a <audioUrl>/picos e a leitura do arquivo que o núcleo calcula.
//
// Arquivo (little-endian): "VBP1", uint32 baldes por segundo, uint32 número de baldes N, uint32 reservado (0),
// e N pares int8 (mínimo, máximo) do sinal mono, de -127 a 127.

export interface Picos {
  porSegundo: number;
  minimos: Int8Array;
  maximos: Int8Array;
}

export type EstadoPicos =
  | { tipo: 'carregando' }
  | { tipo: 'prontos'; picos: Picos }
  | { tipo: 'indisponivel'; motivo: string };

// Resposta de um pedido só: 'calculando' quando o núcleo ainda está fazendo (202), com a espera pedida.
export type RespostaPicos =
  | { tipo: 'prontos'; picos: Picos }
  | { tipo: 'calculando'; esperarMs: number }
  | { tipo: 'indisponivel'; motivo: string };

const CABECALHO = 16;
export const ERRO_CARREGAR = 'Não foi possível carregar a forma de onda.';
export const ERRO_ARQUIVO = 'A forma de onda recebida está incompleta ou corrompida.';

/** Lê o arquivo de picos; o texto do motivo quando ele não é um arquivo de picos inteiro. */
export function lerPicos(bytes: ArrayBuffer): Picos | string {
  if (bytes.byteLength < CABECALHO) return ERRO_ARQUIVO;
  const visao = new DataView(bytes);
  const marca = String.fromCharCode(visao.getUint8(0), visao.getUint8(1), visao.getUint8(2), visao.getUint8(3));
  const porSegundo = visao.getUint32(4, true);
  const baldes = visao.getUint32(8, true);
  if (marca !== 'VBP1' || porSegundo === 0 || bytes.byteLength !== CABECALHO + 2 * baldes) return ERRO_ARQUIVO;
  const pares = new Int8Array(bytes, CABECALHO);
  const minimos = new Int8Array(baldes);
  const maximos = new Int8Array(baldes);
  for (let i = 0, j = 0; i < baldes; i++, j += 2) {
    minimos[i] = pares[j]!;
    maximos[i] = pares[j + 1]!;
  }
  return { porSegundo, minimos, maximos };
}

// Retry-After em segundos inteiros; fora do razoável, um segundo.
function esperaPedida(valor: string | null): number {
  const segundos = Number(valor);
  if (valor === null || valor.trim() === '' || !Number.isFinite(segundos) || segundos < 0 || segundos > 60) return 1000;
  return segundos * 1000;
}

/** Um pedido a `<audioUrl>/picos`. Nunca rejeita, a não ser quando `sinal` aborta. */
export async function pedirPicos(audioUrl: string, sinal?: AbortSignal, buscar: typeof fetch = fetch): Promise<RespostaPicos> {
  let resposta: Response;
  try {
    resposta = await buscar(`${audioUrl}/picos`, { signal: sinal, cache: 'no-store' });
  } catch (erro) {
    if (sinal?.aborted) throw erro;
    return { tipo: 'indisponivel', motivo: ERRO_CARREGAR };
  }
  try {
    if (resposta.status === 202) return { tipo: 'calculando', esperarMs: esperaPedida(resposta.headers.get('Retry-After')) };
    if (resposta.status === 404) {
      const motivo = (await resposta.text()).trim();
      return { tipo: 'indisponivel', motivo: motivo || ERRO_CARREGAR };
    }
    if (resposta.status !== 200) return { tipo: 'indisponivel', motivo: ERRO_CARREGAR };
    const lidos = lerPicos(await resposta.arrayBuffer());
    return typeof lidos === 'string' ? { tipo: 'indisponivel', motivo: lidos } : { tipo: 'prontos', picos: lidos };
  } catch (erro) {
    if (sinal?.aborted) throw erro;
    return { tipo: 'indisponivel', motivo: ERRO_CARREGAR };
  }
}

function dormir(ms: number, sinal?: AbortSignal): Promise<void> {
  return new Promise((resolver, rejeitar) => {
    if (sinal?.aborted) return rejeitar(sinal.reason);
    const relogio = setTimeout(() => {
      sinal?.removeEventListener('abort', aoAbortar);
      resolver();
    }, ms);
    const aoAbortar = () => {
      clearTimeout(relogio);
      rejeitar(sinal?.reason);
    };
    sinal?.addEventListener('abort', aoAbortar, { once: true });
  });
}

/**
 * Pede os picos até ficarem prontos ou indisponíveis, esperando o que o núcleo pede entre um pedido e outro.
 * Rejeita só quando `sinal` aborta (a página trocou de documento).
 */
export async function carregarPicos(
  audioUrl: string,
  sinal?: AbortSignal,
  buscar: typeof fetch = fetch,
): Promise<Exclude<EstadoPicos, { tipo: 'carregando' }>> {
  for (;;) {
    const resposta = await pedirPicos(audioUrl, sinal, buscar);
    if (resposta.tipo !== 'calculando') return resposta;
    await dormir(resposta.esperarMs, sinal);
  }
}
