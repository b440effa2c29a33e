// Painel do documento: estado vazio, barra, salvamento com espera, descarga no fechamento e exportação.
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Documento, DocumentoAberto } from '../comum/tipos';
import { exportarNoNavegador } from '../export/exportar';
import type { Ponte, ResultadoPonte } from '../frame/ponte';
import { criarPonteFalsa } from '../frame/ponteFalsa';
import { descarregarTudo } from '../frame/salvamento';
import { documento, fala } from './modelo/documentoDeTeste';
import { PainelDocumento } from './PainelDocumento';

vi.mock('../export/exportar', () => ({ exportarNoNavegador: vi.fn() }));

type Resposta<T> = ResultadoPonte<T> | Promise<ResultadoPonte<T>>;
let salvos: Documento[];
let responderSalvar: (d: Documento) => Resposta<null>;
let exportacoes: unknown[][];
let responderExportar: () => Resposta<string>;

beforeEach(() => {
  vi.useFakeTimers();
  salvos = [];
  exportacoes = [];
  responderSalvar = () => ({ ok: true, valor: null });
  responderExportar = () => ({ ok: true, valor: '/home/ana/Documentos/audiencia.docx' });
  const ponte = criarPonteFalsa({
    salvarDocumento: (d: Documento) => {
      salvos.push(d);
      return responderSalvar(d);
    },
    exportarDocumento: (...argumentos: unknown[]) => {
      exportacoes.push(argumentos);
      return responderExportar();
    },
  });
  (globalThis as { verbeta?: Ponte }).verbeta = ponte;
  vi.mocked(exportarNoNavegador).mockResolvedValue(new Uint8Array([1, 2, 3]));
});

afterEach(async () => {
  cleanup();
  // Deixa a fila e o registro de descargas limpos para o próximo teste.
  responderSalvar = () => ({ ok: true, valor: null });
  await vi.runAllTimersAsync();
  await descarregarTudo();
  vi.useRealTimers();
  vi.clearAllMocks();
});

const original = documento([fala('s1', 'Bom dia', { inicio: 0, fim: 2 }), fala('s2', 'Boa tarde', { inicio: 2, fim: 4 })]);

function montar(aberto: DocumentoAberto | null = { documento: original, audioUrl: '/audio/a1' }) {
  const abrirOutro = vi.fn();
  const aoAlterar = vi.fn();
  const r = render(<PainelDocumento aberto={aberto} abrirOutro={abrirOutro} aoAlterar={aoAlterar} />);
  const refazer = (novo: DocumentoAberto) =>
    r.rerender(<PainelDocumento aberto={novo} abrirOutro={abrirOutro} aoAlterar={aoAlterar} />);
  return { abrirOutro, aoAlterar, refazer, desmontar: r.unmount };
}

const esperar = (ms = 0) => act(() => vi.advanceTimersByTimeAsync(ms));
const digitar = (texto: string) =>
  fireEvent.input(screen.getByRole('textbox', { name: 'Texto da fala 1' }), { target: { value: texto } });
const status = () => document.querySelector('.painel-documento-status')!.textContent;
const alerta = () => screen.queryByRole('alert')?.querySelector('p')?.textContent;
const botao = (nome: string) => screen.getByRole('button', { name: nome }) as HTMLButtonElement;
const textosSalvos = () => salvos.map((d) => d.segmentos![0]!.texto);

function adiado<T>() {
  let resolver!: (valor: T) => void;
  const promessa = new Promise<T>((r) => (resolver = r));
  return { promessa, resolver };
}

describe('PainelDocumento', () => {
  it('sem documento convida a abrir um', () => {
    const { abrirOutro } = montar(null);
    expect(screen.getByRole('heading', { name: 'Seu documento, com cada fala no tempo certo' })).toBeTruthy();
    expect(screen.getByText('Abra um trabalho pronto ou um arquivo .vbt para conferir a transcrição.')).toBeTruthy();
    fireEvent.click(botao('Abrir documento .vbt'));
    expect(abrirOutro).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['juridico', 'Modelo jurídico · 01:02:05'],
    ['academico', 'Modelo acadêmico · 01:02:05'],
  ])('barra do modelo %s, exportações e documento sem áudio', (modelo, texto) => {
    const { abrirOutro } = montar({ documento: { ...original, modelo } });
    expect(screen.getByText(texto)).toBeTruthy();
    expect(status()).toBe('Salvo neste computador');
    expect(['Word', 'SRT', 'TXT'].map((n) => botao(n).disabled)).toEqual([false, false, false]);
    expect(botao('Tocar').disabled).toBe(true);
    fireEvent.click(botao('Abrir outro documento'));
    expect(abrirOutro).toHaveBeenCalled();
  });

  it('digitando sem parar não salva; depois de 450 ms de pausa salva uma vez a versão mais nova', async () => {
    const { aoAlterar } = montar();
    for (const texto of ['Bom dia!', 'Bom dia!!', 'Bom dia!!!']) {
      digitar(texto);
      await esperar(300);
    }
    expect(status()).toBe('Salvando alterações...');
    expect(salvos).toHaveLength(0);
    expect(aoAlterar).toHaveBeenCalledTimes(3);
    await esperar(150);
    expect(textosSalvos()).toEqual(['Bom dia!!!']);
    expect(salvos[0]).toBe(aoAlterar.mock.calls[2]![0]);
    expect(status()).toBe('Salvo neste computador');
  });

  it('o fim do salvamento de uma versão antiga não declara salvo o que mudou depois', async () => {
    const primeiro = adiado<ResultadoPonte<null>>();
    responderSalvar = () => primeiro.promessa;
    montar();
    digitar('versão 1');
    await esperar(450);
    responderSalvar = () => ({ ok: true, valor: null });
    digitar('versão 2');
    primeiro.resolver({ ok: true, valor: null });
    await esperar();
    expect(status()).toBe('Salvando alterações...');
    await esperar(450);
    expect(textosSalvos()).toEqual(['versão 1', 'versão 2']);
    expect(status()).toBe('Salvo neste computador');
  });

  it('uma falha mostra o alerta; "Tentar salvar novamente" salva a última versão e limpa o alerta', async () => {
    responderSalvar = () => ({ ok: false, mensagem: 'Não há espaço no disco.' });
    montar();
    digitar('mudou');
    await esperar(450);
    expect(alerta()).toBe('Não há espaço no disco.');
    expect(status()).toBe('Alterações ainda não salvas');
    expect(screen.getByRole('textbox', { name: 'Texto da fala 1' })).toHaveProperty('value', 'mudou');

    fireEvent.click(botao('Tentar salvar novamente'));
    await esperar();
    expect(alerta()).toBe('Não há espaço no disco.');
    responderSalvar = () => ({ ok: true, valor: null });
    fireEvent.click(botao('Tentar salvar novamente'));
    await esperar();
    expect(alerta()).toBeUndefined();
    expect(status()).toBe('Salvo neste computador');
    expect(textosSalvos()).toEqual(['mudou', 'mudou', 'mudou']);
  });

  it('o fechamento do aplicativo salva na hora o que o temporizador ainda esperava; uma falha fica registrada', async () => {
    responderSalvar = () => ({ ok: false, mensagem: 'Falhou.' });
    montar();
    digitar('pendente');
    await act(() => expect(descarregarTudo()).rejects.toThrow('Falhou.'));
    expect(textosSalvos()).toEqual(['pendente']);

    responderSalvar = () => ({ ok: true, valor: null });
    await act(() => descarregarTudo());
    await esperar(1000);
    expect(textosSalvos()).toEqual(['pendente', 'pendente']);
    expect(status()).toBe('Salvo neste computador');
  });

  it('ao fechar o painel descarrega; se falhar, o fechamento do aplicativo tenta de novo', async () => {
    responderSalvar = () => ({ ok: false, mensagem: 'Falhou.' });
    const { desmontar } = montar();
    digitar('ao sair');
    desmontar();
    await esperar();
    expect(textosSalvos()).toEqual(['ao sair']);
    responderSalvar = () => ({ ok: true, valor: null });
    await act(() => descarregarTudo());
    expect(textosSalvos()).toEqual(['ao sair', 'ao sair']);
    await act(() => descarregarTudo());
    expect(salvos).toHaveLength(2);
  });

  it('exporta: salva antes, passa os bytes em Base64 ao núcleo e mostra o caminho', async () => {
    const bytes = adiado<Uint8Array>();
    vi.mocked(exportarNoNavegador).mockReturnValue(bytes.promessa);
    const { aoAlterar } = montar();
    digitar('exportar isto');
    fireEvent.click(botao('Word'));
    expect(screen.getByText('Preparando exportação...')).toBeTruthy();
    expect(botao('SRT').disabled).toBe(true);
    await esperar();
    expect(textosSalvos()).toEqual(['exportar isto']);
    expect(exportarNoNavegador).toHaveBeenCalledWith(aoAlterar.mock.calls[0]![0], 'docx');

    bytes.resolver(new Uint8Array([1, 2, 3]));
    await esperar();
    expect(exportacoes).toEqual([['doc1', 'docx', 'AQID']]);
    expect(status()).toBe('Exportação salva: /home/ana/Documentos/audiencia.docx');
    expect(screen.queryByText('Preparando exportação...')).toBeNull();
    expect(botao('SRT').disabled).toBe(false);
    await esperar(1000);
    expect(salvos).toHaveLength(1);
  });

  it('exportar sem mudanças também salva antes', async () => {
    montar();
    fireEvent.click(botao('TXT'));
    await esperar();
    expect(salvos).toEqual([original]);
    expect(exportacoes[0]!.slice(0, 2)).toEqual(['doc1', 'txt']);
  });

  it('uma falha do salvamento interrompe a exportação com a mensagem do salvamento', async () => {
    responderSalvar = () => ({ ok: false, mensagem: 'Sem permissão para gravar.' });
    montar();
    fireEvent.click(botao('SRT'));
    await esperar();
    expect(alerta()).toBe('Sem permissão para gravar.');
    expect(exportarNoNavegador).not.toHaveBeenCalled();
    expect(exportacoes).toHaveLength(0);

    // O documento não mudou, mas o último salvamento falhou: o fechamento salva de novo e segue.
    responderSalvar = () => ({ ok: true, valor: null });
    await act(() => descarregarTudo());
    expect(salvos).toHaveLength(2);
    expect(alerta()).toBeUndefined();
  });

  it.each<[string, () => void, string | undefined, string]>([
    ['módulo falha', () => vi.mocked(exportarNoNavegador).mockRejectedValue(new Error('Intervalo inválido na fala s1.')), 'Intervalo inválido na fala s1.', 'Salvo neste computador'],
    ['falha sem mensagem', () => vi.mocked(exportarNoNavegador).mockRejectedValue(new Error('')), 'Não foi possível exportar o documento.', 'Salvo neste computador'],
    ['núcleo recusa', () => (responderExportar = () => ({ ok: false, mensagem: 'Exportação grande demais.' })), 'Exportação grande demais.', 'Salvo neste computador'],
    ['diálogo cancelado', () => (responderExportar = () => ({ ok: true, valor: '' })), undefined, 'Salvo neste computador'],
  ])('exportação: %s', async (_nome, preparar, alertaEsperado, statusEsperado) => {
    preparar();
    montar();
    fireEvent.click(botao('SRT'));
    await esperar();
    expect(alerta()).toBe(alertaEsperado);
    expect(status()).toBe(statusEsperado);
    expect(botao('SRT').disabled).toBe(false);
  });

  it('reaberto com outro endereço de áudio mantém as edições e o histórico', async () => {
    const { refazer } = montar();
    digitar('editado');
    refazer({ documento: original, audioUrl: '/audio/a2' });
    expect(screen.getByRole('textbox', { name: 'Texto da fala 1' })).toHaveProperty('value', 'editado');
    expect(botao('Desfazer').disabled).toBe(false);
    expect(document.querySelector('audio')!.getAttribute('src')).toBe('/audio/a2');
  });
});
