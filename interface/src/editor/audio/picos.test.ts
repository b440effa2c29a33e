// Picos: leitura do arquivo, respostas do endereço /picos e a espera enquanto o núcleo calcula.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { carregarPicos, ERRO_ARQUIVO, ERRO_CARREGAR, lerPicos, pedirPicos } from './picos';

function arquivo(pares: [number, number][], { marca = 'VBP1', porSegundo = 200, baldes = pares.length } = {}): ArrayBuffer {
  const bytes = new ArrayBuffer(16 + 2 * pares.length);
  const visao = new DataView(bytes);
  for (let i = 0; i < 4; i++) visao.setUint8(i, marca.charCodeAt(i));
  visao.setUint32(4, porSegundo, true);
  visao.setUint32(8, baldes, true);
  pares.forEach(([min, max], i) => {
    visao.setInt8(16 + 2 * i, min);
    visao.setInt8(17 + 2 * i, max);
  });
  return bytes;
}

const resposta = (status: number, corpo: BodyInit | null = null, cabecalhos: Record<string, string> = {}) =>
  new Response(corpo, { status, headers: cabecalhos });

afterEach(() => {
  vi.useRealTimers();
});

describe('lerPicos', () => {
  it('separa os pares em mínimos e máximos', () => {
    const picos = lerPicos(arquivo([[-127, 127], [-3, 5], [0, 0]]));
    expect(picos).toEqual({
      porSegundo: 200,
      minimos: Int8Array.from([-127, -3, 0]),
      maximos: Int8Array.from([127, 5, 0]),
    });
  });

  it.each([
    ['marca errada', arquivo([[0, 1]], { marca: 'VBP2' })],
    ['número de baldes maior que o arquivo', arquivo([[0, 1]], { baldes: 2 })],
    ['bytes sobrando', arquivo([[0, 1]], { baldes: 0 })],
    ['zero baldes por segundo', arquivo([[0, 1]], { porSegundo: 0 })],
    ['menor que o cabeçalho', new ArrayBuffer(10)],
  ])('recusa %s', (_caso, bytes) => {
    expect(lerPicos(bytes)).toBe(ERRO_ARQUIVO);
  });

  it('aceita uma gravação sem baldes', () => {
    expect(lerPicos(arquivo([]))).toMatchObject({ porSegundo: 200, minimos: new Int8Array(0) });
  });
});

describe('pedirPicos', () => {
  it('pede <audioUrl>/picos sem cache e lê cada resposta', async () => {
    const buscar = vi.fn<typeof fetch>();
    buscar.mockResolvedValueOnce(resposta(200, arquivo([[-1, 2]])));
    expect(await pedirPicos('/audio/abc', undefined, buscar)).toMatchObject({ tipo: 'prontos' });
    expect(buscar).toHaveBeenCalledWith('/audio/abc/picos', expect.objectContaining({ cache: 'no-store' }));

    buscar.mockResolvedValueOnce(resposta(202, null, { 'Retry-After': '3' }));
    expect(await pedirPicos('/audio/abc', undefined, buscar)).toEqual({ tipo: 'calculando', esperarMs: 3000 });
    buscar.mockResolvedValueOnce(resposta(202));
    expect(await pedirPicos('/audio/abc', undefined, buscar)).toEqual({ tipo: 'calculando', esperarMs: 1000 });

    buscar.mockResolvedValueOnce(resposta(404, 'A gravação não foi encontrada.\n'));
    expect(await pedirPicos('/audio/abc', undefined, buscar)).toEqual({
      tipo: 'indisponivel',
      motivo: 'A gravação não foi encontrada.',
    });
    buscar.mockResolvedValueOnce(resposta(403, 'proibido'));
    expect(await pedirPicos('/audio/abc', undefined, buscar)).toEqual({ tipo: 'indisponivel', motivo: ERRO_CARREGAR });
    buscar.mockResolvedValueOnce(resposta(200, new ArrayBuffer(3)));
    expect(await pedirPicos('/audio/abc', undefined, buscar)).toEqual({ tipo: 'indisponivel', motivo: ERRO_ARQUIVO });
    buscar.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    expect(await pedirPicos('/audio/abc', undefined, buscar)).toEqual({ tipo: 'indisponivel', motivo: ERRO_CARREGAR });
  });
});

describe('carregarPicos', () => {
  it('pergunta de novo depois da espera pedida até os picos ficarem prontos', async () => {
    vi.useFakeTimers();
    const buscar = vi
      .fn<typeof fetch>()
      .mockResolvedValueOnce(resposta(202, null, { 'Retry-After': '1' }))
      .mockResolvedValueOnce(resposta(202, null, { 'Retry-After': '2' }))
      .mockResolvedValueOnce(resposta(200, arquivo([[-5, 6]])));
    const carregando = carregarPicos('/audio/abc', undefined, buscar);
    await vi.advanceTimersByTimeAsync(999);
    expect(buscar).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(buscar).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(2000);
    expect(await carregando).toMatchObject({ tipo: 'prontos', picos: { maximos: Int8Array.from([6]) } });
  });

  it('para quando o sinal aborta no meio da espera', async () => {
    vi.useFakeTimers();
    const buscar = vi.fn<typeof fetch>().mockImplementation(async () => resposta(202));
    const controle = new AbortController();
    const carregando = carregarPicos('/audio/abc', controle.signal, buscar);
    const rejeitada = expect(carregando).rejects.toBeDefined();
    await vi.advanceTimersByTimeAsync(10);
    controle.abort();
    await rejeitada;
    await vi.advanceTimersByTimeAsync(5000);
    expect(buscar).toHaveBeenCalledTimes(1);
  });
});
