// Quadro do aplicativo: início com e sem ponte, sinal de pronto, navegação, soltura e fechamento.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import type { Documento, DocumentoAberto } from '../comum/tipos';
import { Aplicativo, SEM_CONEXAO } from './Aplicativo';
import { FALHA_AO_FECHAR, SALVANDO_ANTES_DE_FECHAR } from './fechamento';
import type { ResultadoPonte } from './ponte';
import { criarPonteFalsa, estadoFalso } from './ponteFalsa';
import { registrarDescarga } from './salvamento';
import { MARCA_PRONTO } from './sinalPronto';
import { abertoExemplo, montarAplicativo } from './testeAplicativo';

function quadrosDeAnimacao(n: number) {
  return act(async () => {
    for (let i = 0; i < n; i += 1) await new Promise((r) => requestAnimationFrame(() => r(undefined)));
  });
}

function moldura() {
  return document.querySelector('.moldura') as HTMLElement;
}

beforeEach(() => {
  performance.clearMarks();
});

afterEach(() => {
  cleanup();
  delete globalThis.verbeta;
});

describe('início da página', () => {
  it('sem ponte mostra o aviso de conexão e o carregamento, e nunca sinaliza pronto', async () => {
    render(<Aplicativo />);
    expect(screen.getByRole('alert').textContent).toContain(SEM_CONEXAO);
    expect(screen.getByRole('heading', { name: 'Carregando seu espaço de trabalho...' })).toBeTruthy();
    await quadrosDeAnimacao(3);
    expect(performance.getEntriesByName(MARCA_PRONTO)).toHaveLength(0);
  });

  it('com o estado na tela marca o desempenho e chama pronta uma vez só', async () => {
    const ponte = await montarAplicativo();
    expect(['estado', 'arquivos', 'erro-drop', 'fechar-app'].map((e) => ponte.ouvintes(e as never))).toEqual([
      1, 1, 1, 1,
    ]);
    await waitFor(() => expect(ponte.chamadasDe('pronta')).toHaveLength(1));
    expect(performance.getEntriesByName(MARCA_PRONTO, 'mark')).toHaveLength(1);
    act(() => ponte.emitir('estado', estadoFalso({ desenvolvimento: true })));
    await quadrosDeAnimacao(3);
    expect(ponte.chamadasDe('pronta')).toHaveLength(1);
  });

  it('com o estado já chegado, o primeiro quadro é a tela inicial e o estado não é pedido de novo', async () => {
    const ponte = criarPonteFalsa();
    globalThis.verbeta = ponte;
    render(<Aplicativo estadoInicial={estadoFalso()} />);
    expect(screen.getByRole('heading', { level: 2, name: 'Solte sua gravação aqui' })).toBeTruthy();
    await waitFor(() => expect(ponte.chamadasDe('pronta')).toHaveLength(1));
    expect(ponte.chamadasDe('estado')).toHaveLength(0);
    expect(ponte.ouvintes('estado')).toBe(1);
  });

  it('falha do primeiro estado vira alerta; um estado empurrado depois mostra as telas', async () => {
    const ponte = await montarAplicativo({ estado: { ok: false, mensagem: 'O aplicativo ainda está iniciando.' } }, null);
    expect((await screen.findByRole('alert')).textContent).toContain('O aplicativo ainda está iniciando.');
    expect(screen.getByRole('status').textContent).toContain('Carregando seu espaço de trabalho...');
    act(() => ponte.emitir('estado', estadoFalso()));
    expect(screen.getByRole('heading', { name: 'Solte sua gravação aqui' })).toBeTruthy();
  });

  it('resposta do primeiro estado que chega depois de um estado empurrado não o desfaz', async () => {
    let responder!: () => void;
    const ponte = await montarAplicativo(
      { estado: () => new Promise((r) => (responder = () => r({ ok: true, valor: estadoFalso({ trabalhos: [] }) }))) },
      null,
    );
    const novo = estadoFalso({ trabalhos: [{ id: 't1', titulo: 'Recente', estado: 'na_fila', progresso: 0 }] });
    act(() => ponte.emitir('estado', novo));
    await act(async () => responder());
    expect(screen.getByText('1 trabalho')).toBeTruthy();
  });

  it('as assinaturas terminam quando a raiz sai', async () => {
    const ponte = await montarAplicativo();
    cleanup();
    expect(ponte.ouvintes('estado') + ponte.ouvintes('fechar-app')).toBe(0);
  });
});

describe('navegação', () => {
  it('cada botão muda a tela, marca a atual, limpa as mensagens e leva o foco ao título', async () => {
    const ponte = await montarAplicativo({ cancelar: { ok: false, mensagem: 'Trabalho não encontrado.' } });
    act(() =>
      ponte.emitir('estado', estadoFalso({ trabalhos: [{ id: 't1', titulo: 'A', estado: 'na_fila', progresso: 0 }] })),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect((await screen.findByRole('alert')).textContent).toContain('Trabalho não encontrado.');

    const nav = screen.getByRole('navigation', { name: 'Navegação principal' });
    fireEvent.click(within(nav).getByRole('button', { name: 'Configurações' }));
    const titulo = screen.getByRole('heading', { level: 1 });
    expect(titulo.textContent).toContain('Configurações');
    expect(screen.getByText('Organize os documentos salvos neste computador.')).toBeTruthy();
    expect(document.activeElement).toBe(titulo);
    expect(titulo.tabIndex).toBe(-1);
    expect(within(nav).getByRole('button', { name: 'Configurações' }).getAttribute('aria-current')).toBe('page');
    expect(within(nav).getByRole('button', { name: 'Início' }).getAttribute('aria-current')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(within(nav).getAllByRole('button').map((b) => b.textContent)).toEqual([
      '⌂Início',
      '+Novo trabalho',
      '▤Documento',
      '⚙Configurações',
    ]);
  });

  it('abrir do histórico mostra o documento; diálogo cancelado não muda nada', async () => {
    const ponte = await montarAplicativo({ abrirDocumento: (id) => ({ ok: true, valor: id ? abertoExemplo(id) : null }) });
    fireEvent.click(screen.getByRole('button', { name: 'Abrir um .vbt' }));
    await waitFor(() => expect(ponte.chamadasDe('abrirDocumento')).toEqual([['']]));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toContain('Início');

    act(() =>
      ponte.emitir(
        'estado',
        estadoFalso({ trabalhos: [{ id: 't1', titulo: 'A', estado: 'pronto', progresso: 1, documentoId: 'doc9' }] }),
      ),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Abrir documento' }));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toContain('Documento'));
    expect(ponte.chamadasDe('abrirDocumento').at(-1)).toEqual(['doc9']);
  });

  it('abrir espera os salvamentos pendentes antes de ler o documento', async () => {
    const ponte = await montarAplicativo({ abrirDocumento: (id) => ({ ok: true, valor: abertoExemplo(id) }) });
    let terminar!: () => void;
    const remover = registrarDescarga(() => new Promise<void>((r) => (terminar = r)));
    act(() =>
      ponte.emitir(
        'estado',
        estadoFalso({ trabalhos: [{ id: 't1', titulo: 'A', estado: 'pronto', progresso: 1, documentoId: 'doc9' }] }),
      ),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Abrir documento' }));
    await quadrosDeAnimacao(2);
    expect(ponte.chamadasDe('abrirDocumento')).toEqual([]);
    terminar();
    await waitFor(() => expect(ponte.chamadasDe('abrirDocumento')).toEqual([['doc9']]));
    remover();
  });
});

describe('abertura em partes', () => {
  it('mostra as primeiras falas só para ler até o documento inteiro chegar; sem documento, volta à tela de antes', async () => {
    const inteiro = abertoExemplo('doc9');
    const comecoDe = (id: string) => ({ ...inteiro.documento, id, segmentos: inteiro.documento.segmentos!.slice(0, 1) });
    let comeco = comecoDe('doc9');
    let responder!: (r: ResultadoPonte<DocumentoAberto | null>) => void;
    const ponte = await montarAplicativo({
      abrirDocumento: (_id?: string, aoComeco?: (d: Documento) => void) =>
        new Promise<ResultadoPonte<DocumentoAberto | null>>((r) => {
          aoComeco?.(comeco);
          responder = r;
        }),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Abrir um .vbt' }));
    await waitFor(() => expect(ponte.chamadasDe('abrirDocumento')).toEqual([['']]));
    const caixa = (await screen.findByRole('textbox', { name: 'Texto da fala 1' }, { timeout: 10_000 })) as HTMLTextAreaElement;
    expect(caixa.readOnly).toBe(true);
    expect(screen.getByText('Abrindo o documento...')).toBeTruthy();
    expect(screen.queryByText(/Gravação não encontrada/)).toBeNull();
    expect(screen.getByRole('button', { name: 'Word' })).toHaveProperty('disabled', true);

    act(() => responder({ ok: true, valor: inteiro }));
    await waitFor(() => expect(screen.queryByText('Abrindo o documento...')).toBeNull());
    const editavel = screen.getByRole('textbox', { name: 'Texto da fala 1' }) as HTMLTextAreaElement;
    expect(editavel.readOnly).toBe(false);
    expect(screen.getAllByRole('textbox', { name: /^Texto da fala/ })).toHaveLength(inteiro.documento.segmentos!.length);

    // Reabrir o documento que está na tela não o troca pela prévia: as edições e o histórico continuam.
    fireEvent.input(editavel, { target: { value: 'Texto revisto' } });
    fireEvent.click(screen.getByRole('button', { name: 'Abrir outro documento' }));
    await waitFor(() => expect(ponte.chamadasDe('abrirDocumento')).toHaveLength(2));
    expect(screen.queryByText('Abrindo o documento...')).toBeNull();
    act(() => responder({ ok: true, valor: inteiro }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Abrir outro documento' })).toHaveProperty('disabled', false));
    expect(screen.getByRole('button', { name: 'Desfazer' })).toHaveProperty('disabled', false);

    // Uma abertura que falha depois da prévia: o editor anterior volta, com o alerta.
    comeco = comecoDe('outro');
    fireEvent.click(screen.getByRole('button', { name: 'Abrir outro documento' }));
    await waitFor(() => expect(screen.getByText('Abrindo o documento...')).toBeTruthy());
    act(() => responder({ ok: false, mensagem: 'O arquivo não é um documento válido do Verbeta.' }));
    expect(await screen.findByText('O arquivo não é um documento válido do Verbeta.')).toBeTruthy();
    expect(screen.queryByText('Abrindo o documento...')).toBeNull();
    expect((screen.getByRole('textbox', { name: 'Texto da fala 1' }) as HTMLTextAreaElement).readOnly).toBe(false);
  });
});

describe('documento pedido de fora', () => {
  it('o arquivo dado ao abrir e os entregues depois vão ao editor; o que não abre vira alerta', async () => {
    const fila: ResultadoPonte<DocumentoAberto | null>[] = [
      { ok: true, valor: abertoExemplo('doc7') },
      { ok: true, valor: abertoExemplo('doc8') },
      { ok: false, mensagem: 'O arquivo não é um documento válido do Verbeta.' },
    ];
    const ponte = await montarAplicativo({ abrirPendente: () => fila.shift() ?? { ok: true, valor: null } });
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toContain('Documento'));
    expect(ponte.chamadasDe('abrirDocumento')).toEqual([]);
    // O editor chega por importação sob demanda: o título do documento aparece quando ela termina.
    expect(await screen.findByRole('heading', { name: 'Audiência de instrução' }, { timeout: 10_000 })).toBeTruthy();

    act(() => ponte.emitir('abrir-pendente', null));
    await waitFor(() => expect(ponte.chamadasDe('abrirPendente')).toHaveLength(2));
    act(() => ponte.emitir('abrir-pendente', null));
    expect(await screen.findByText('O arquivo não é um documento válido do Verbeta.')).toBeTruthy();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toContain('Documento');
  });
});

describe('soltura de arquivos', () => {
  function soltar(alvo: Element, tipo: 'dragover' | 'drop' | 'dragleave', tipos = ['Files'], arquivos: File[] = []) {
    // O jsdom não tem DragEvent: um evento de mouse com dataTransfer basta para o React.
    const evento = new MouseEvent(tipo, { bubbles: true, cancelable: true, clientX: 40, clientY: 60 });
    Object.defineProperty(evento, 'dataTransfer', { value: { types: tipos, files: arquivos, dropEffect: 'none' } });
    let resultado = true;
    act(() => {
      resultado = alvo.dispatchEvent(evento);
    });
    return resultado;
  }

  it('a área de importação é alvo do shell, destaca o arraste e entrega a soltura à ponte', async () => {
    const ponte = await montarAplicativo();
    const area = screen.getByRole('region', { name: 'Área para soltar arquivos' });
    expect(area.style.getPropertyValue('--verbeta-soltar')).toBe('drop');

    expect(soltar(area, 'dragover')).toBe(false);
    expect(area.className).toContain('arrastando');
    const arquivo = new File(['x'], 'a.mp3');
    soltar(area, 'drop', ['Files'], [arquivo]);
    expect(area.className).not.toContain('arrastando');
    expect(ponte.chamadasDe('resolverDrop')).toEqual([[40, 60, [arquivo]]]);

    soltar(area, 'drop', ['text/plain']);
    expect(ponte.chamadasDe('resolverDrop')).toHaveLength(1);
  });

  it('arquivos fora da área não são abertos pela página; texto arrastado segue normal', async () => {
    await montarAplicativo();
    const fora = screen.getByRole('heading', { level: 1 });
    expect(soltar(fora, 'dragover')).toBe(false);
    expect(soltar(fora, 'drop')).toBe(false);
    expect(soltar(fora, 'drop', ['text/plain'])).toBe(true);
  });

  it('"arquivos" leva ao formulário com o título sugerido; "erro-drop" vira alerta', async () => {
    const ponte = await montarAplicativo();
    act(() => ponte.emitir('erro-drop', 'Escolha arquivos de áudio ou vídeo em um formato aceito.'));
    expect(screen.getByRole('alert').textContent).toContain('Escolha arquivos de áudio ou vídeo em um formato aceito.');
    act(() => ponte.emitir('arquivos', [{ id: 's1', nome: 'Audiência 12.03.mp4' }]));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toContain('Novo trabalho');
    expect(screen.getByRole('textbox', { name: 'Título' })).toHaveProperty('value', 'Audiência 12.03');
  });
});

describe('fechamento', () => {
  it('dois pedidos seguidos: um só fluxo, quadro inerte, confirmação depois das descargas', async () => {
    const ponte = await montarAplicativo();
    let liberar!: () => void;
    const remover = registrarDescarga(() => new Promise<void>((r) => (liberar = r)));
    try {
      act(() => {
        ponte.emitir('fechar-app');
        ponte.emitir('fechar-app');
      });
      expect(moldura().hasAttribute('inert')).toBe(true);
      expect(screen.getByText(SALVANDO_ANTES_DE_FECHAR)).toBeTruthy();
      expect(ponte.chamadasDe('confirmarFechamento')).toHaveLength(0);
      await act(async () => liberar());
      await waitFor(() => expect(ponte.chamadasDe('confirmarFechamento')).toHaveLength(1));
    } finally {
      remover();
    }
  });

  it('descarga que falha reabre o quadro com o alerta; a nova tentativa fecha', async () => {
    const ponte = await montarAplicativo();
    let falhar = true;
    const remover = registrarDescarga(async () => {
      if (falhar) throw new Error('Não foi possível gravar o arquivo.');
    });
    try {
      await act(async () => ponte.emitir('fechar-app'));
      expect((await screen.findByRole('alert')).textContent).toContain(FALHA_AO_FECHAR);
      expect(moldura().hasAttribute('inert')).toBe(false);
      expect(screen.queryByText(SALVANDO_ANTES_DE_FECHAR)).toBeNull();
      expect(ponte.chamadasDe('confirmarFechamento')).toHaveLength(0);

      falhar = false;
      await act(async () => ponte.emitir('fechar-app'));
      await waitFor(() => expect(ponte.chamadasDe('confirmarFechamento')).toHaveLength(1));
    } finally {
      remover();
    }
  });
});

describe('ocupado', () => {
  it('mostra a linha de espera, marca a raiz e desabilita "Escolher arquivos"', async () => {
    let responder!: () => void;
    await montarAplicativo({
      selecionarArquivos: () => new Promise((r) => (responder = () => r({ ok: true, valor: [] }))),
    });
    const botao = screen.getByRole('button', { name: 'Escolher arquivos' });
    fireEvent.click(botao);
    expect(screen.getByRole('status').textContent).toContain('Aguarde, concluindo a solicitação...');
    expect(moldura().getAttribute('aria-busy')).toBe('true');
    expect(botao).toHaveProperty('disabled', true);
    await act(async () => responder());
    await waitFor(() => expect(botao).toHaveProperty('disabled', false));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toContain('Início');
  });
});
