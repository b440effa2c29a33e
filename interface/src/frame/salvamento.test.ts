// Fila de salvamentos: ordem, isolamento das falhas e espera das descargas no fechamento.
import { describe, expect, it } from 'vitest';
import { criarFilaSalvamento } from './salvamento';

function adiado<T = void>() {
  let resolver!: (v: T) => void;
  let rejeitar!: (e: unknown) => void;
  const promessa = new Promise<T>((res, rej) => {
    resolver = res;
    rejeitar = rej;
  });
  return { promessa, resolver, rejeitar };
}

describe('enfileirarSalvamento', () => {
  it('roda uma tarefa por vez, na ordem de chegada, mesmo quando uma falha', async () => {
    const fila = criarFilaSalvamento();
    const log: string[] = [];
    const primeira = adiado();
    const a = fila.enfileirarSalvamento(async () => {
      log.push('a:inicio');
      await primeira.promessa;
      log.push('a:fim');
      return 'a';
    });
    const b = fila.enfileirarSalvamento(async () => {
      log.push('b');
      throw new Error('disco cheio');
    });
    const c = fila.enfileirarSalvamento(async () => {
      log.push('c');
      return 3;
    });
    await Promise.resolve();
    expect(log).toEqual(['a:inicio']);
    primeira.resolver();
    await expect(a).resolves.toBe('a');
    await expect(b).rejects.toThrow('disco cheio');
    await expect(c).resolves.toBe(3);
    expect(log).toEqual(['a:inicio', 'a:fim', 'b', 'c']);
  });

  it('uma tarefa que lança de forma síncrona vira falha só dela', async () => {
    const fila = criarFilaSalvamento();
    const ruim = fila.enfileirarSalvamento<void>(() => {
      throw new Error('síncrono');
    });
    await expect(ruim).rejects.toThrow('síncrono');
    await expect(fila.enfileirarSalvamento(async () => 'ok')).resolves.toBe('ok');
  });
});

describe('descarregarTudo', () => {
  it('espera as descargas e depois a última tarefa da fila, inclusive a que uma descarga enfileirou', async () => {
    const fila = criarFilaSalvamento();
    const log: string[] = [];
    const lenta = adiado();
    fila.registrarDescarga(async () => {
      log.push('descarga');
      void fila.enfileirarSalvamento(async () => {
        await lenta.promessa;
        log.push('salvo');
      });
    });
    const fim = fila.descarregarTudo().then(() => log.push('fim'));
    await Promise.resolve();
    await Promise.resolve();
    expect(log).toEqual(['descarga']);
    lenta.resolver();
    await fim;
    expect(log).toEqual(['descarga', 'salvo', 'fim']);
  });

  it('falha quando uma descarga falha ou quando a última tarefa falhou', async () => {
    const fila = criarFilaSalvamento();
    const remover = fila.registrarDescarga(async () => {
      throw new Error('não salvou');
    });
    await expect(fila.descarregarTudo()).rejects.toThrow('não salvou');
    remover();
    await expect(fila.descarregarTudo()).resolves.toBeUndefined();

    fila.enfileirarSalvamento(async () => {
      throw new Error('última falhou');
    }).catch(() => undefined);
    await expect(fila.descarregarTudo()).rejects.toThrow('última falhou');
    await fila.enfileirarSalvamento(async () => undefined);
    await expect(fila.descarregarTudo()).resolves.toBeUndefined();
  });

  it('cada registro tem seu próprio removedor', async () => {
    const fila = criarFilaSalvamento();
    let chamadas = 0;
    const descarga = async () => {
      chamadas += 1;
    };
    const r1 = fila.registrarDescarga(descarga);
    fila.registrarDescarga(descarga);
    r1();
    await fila.descarregarTudo();
    expect(chamadas).toBe(1);
  });
});
