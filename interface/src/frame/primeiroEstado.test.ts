// Primeiro estado na montagem: usado só quando chega a tempo e é um estado.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { EstadoApp } from '../comum/tipos';
import { estadoFalso } from './ponteFalsa';
import { tomarPrimeiroEstado } from './primeiroEstado';

function escopoCom(pedido: (() => Promise<EstadoApp> | null) | undefined) {
  return (pedido === undefined ? {} : { vbtPrimeiroEstado: pedido }) as unknown as typeof globalThis;
}

afterEach(() => {
  vi.useRealTimers();
});

describe('tomarPrimeiroEstado', () => {
  const estado = estadoFalso();
  it.each([
    ['chegou', () => Promise.resolve(estado), estado],
    ['o núcleo recusou', () => Promise.reject(new Error('O aplicativo ainda está iniciando.')), null],
    ['resposta que não é um estado', () => Promise.resolve(null as unknown as EstadoApp), null],
    ['já tomado antes', () => null, null],
    ['shell sem o pedido', undefined, null],
  ])('%s', async (_caso, pedido, esperado) => {
    await expect(tomarPrimeiroEstado(escopoCom(pedido), 50)).resolves.toEqual(esperado);
  });

  it('não espera além do prazo', async () => {
    vi.useFakeTimers();
    const resultado = tomarPrimeiroEstado(escopoCom(() => new Promise(() => {})), 300);
    await vi.advanceTimersByTimeAsync(300);
    await expect(resultado).resolves.toBeNull();
  });
});
