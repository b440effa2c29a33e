// Cliente da ponte: mapeamento de resultados e falhas, eventos e instalação do global.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FALHA_GENERICA, criarPonte, instalarPonte, obterPonte, type AppVinculado, type EventosShell } from './ponte';

function eventosFalsos() {
  const ouvintes = new Map<string, Set<(d: unknown) => void>>();
  const eventos: EventosShell = {
    ligar(nome, ouvinte) {
      const s = ouvintes.get(nome) ?? new Set();
      ouvintes.set(nome, s);
      s.add(ouvinte);
      return () => s.delete(ouvinte);
    },
  };
  const emitir = (nome: string, dado?: unknown) => ouvintes.get(nome)?.forEach((o) => o(dado));
  return { eventos, emitir };
}

function appCom(metodos: Partial<Record<keyof AppVinculado, (...a: unknown[]) => Promise<unknown>>>) {
  return metodos as unknown as AppVinculado;
}

describe('criarPonte', () => {
  it.each([
    ['um texto', 'Abra o documento antes de salvar.', 'Abra o documento antes de salvar.'],
    ['um erro', new Error('Formato de exportação inválido.'), 'Formato de exportação inválido.'],
    ['outra coisa', { codigo: 7 }, FALHA_GENERICA],
    ['nada', undefined, FALHA_GENERICA],
  ])('falha com %s vira mensagem', async (_nome, motivo, mensagem) => {
    const ponte = criarPonte(appCom({ SalvarDocumento: () => Promise.reject(motivo) }), eventosFalsos().eventos);
    await expect(ponte.salvarDocumento({} as never)).resolves.toEqual({ ok: false, mensagem });
  });

  it('lançamento síncrono e método ausente também viram resultado, nunca exceção', async () => {
    const ponte = criarPonte(
      appCom({
        Cancelar: () => {
          throw new Error('quebrou');
        },
      }),
      eventosFalsos().eventos,
    );
    await expect(ponte.cancelar('x')).resolves.toEqual({ ok: false, mensagem: 'quebrou' });
    await expect(ponte.repetir('x')).resolves.toEqual({ ok: false, mensagem: FALHA_GENERICA });
  });

  it('passa os argumentos em ordem e devolve o valor; abrirDocumento sem id manda ""', async () => {
    const exportar = vi.fn(async () => '/home/ana/ata.docx');
    const abrir = vi.fn(async () => null);
    const ponte = criarPonte(appCom({ ExportarDocumento: exportar, AbrirDocumento: abrir }), eventosFalsos().eventos);
    await expect(ponte.exportarDocumento('d1', 'docx', 'QUJD')).resolves.toEqual({
      ok: true,
      valor: '/home/ana/ata.docx',
    });
    expect(exportar).toHaveBeenCalledWith('d1', 'docx', 'QUJD');
    await expect(ponte.abrirDocumento()).resolves.toEqual({ ok: true, valor: null });
    await ponte.abrirDocumento('abc');
    expect(abrir.mock.calls).toEqual([[''], ['abc']]);
  });

  it('entrega os eventos aos assinantes e encerra a assinatura', () => {
    const { eventos, emitir } = eventosFalsos();
    const ponte = criarPonte(appCom({}), eventos);
    const estados = vi.fn();
    const arquivos = vi.fn();
    const erros = vi.fn();
    const fechar = vi.fn();
    const fim = ponte.mudancas(estados);
    ponte.arquivos(arquivos);
    ponte.errosDrop(erros);
    ponte.fechamento(fechar);

    emitir('estado', { trabalhos: [] });
    emitir('estado', 'lixo');
    emitir('arquivos', [{ id: 'a', nome: 'a.mp3' }]);
    emitir('erro-drop', 'Escolha arquivos de áudio ou vídeo em um formato aceito.');
    emitir('erro-drop', 42);
    emitir('fechar-app');
    fim();
    emitir('estado', { trabalhos: null });

    expect(estados.mock.calls).toEqual([[{ trabalhos: [] }]]);
    expect(arquivos).toHaveBeenCalledWith([{ id: 'a', nome: 'a.mp3' }]);
    expect(erros.mock.calls).toEqual([['Escolha arquivos de áudio ou vídeo em um formato aceito.'], ['42']]);
    expect(fechar).toHaveBeenCalledTimes(1);
  });

  it('resolverDrop repassa ao shell e não faz nada quando ele não resolve', () => {
    const resolucao = vi.fn();
    const arquivo = new File(['x'], 'a.mp3');
    criarPonte(appCom({}), eventosFalsos().eventos, resolucao).resolverDrop(10, 20, [arquivo]);
    expect(resolucao).toHaveBeenCalledWith(10, 20, [arquivo]);
    expect(() => criarPonte(appCom({}), eventosFalsos().eventos).resolverDrop(1, 2, [])).not.toThrow();
  });
});

describe('instalarPonte', () => {
  afterEach(() => {
    delete globalThis.vbtApp;
    delete globalThis.vbtEventos;
    delete globalThis.verbeta;
  });

  it('instala o global só quando o objeto vinculado e os eventos existem', () => {
    globalThis.vbtApp = appCom({});
    expect(instalarPonte()).toBeUndefined();
    expect(obterPonte()).toBeUndefined();

    globalThis.vbtEventos = eventosFalsos().eventos;
    const ponte = instalarPonte();
    expect(ponte).toBeDefined();
    expect(obterPonte()).toBe(ponte);
  });
});
