// Formulário de novo trabalho: seleção, envio ao núcleo, verificações da página e falhas.
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { AVISO_MINIMO_MS, TRABALHO_ADICIONADO } from './Aplicativo';
import { estadoFalso, type PonteFalsa } from './ponteFalsa';
import { montarAplicativo } from './testeAplicativo';

afterEach(() => {
  cleanup();
  delete globalThis.verbeta;
});

const arquivos = [
  { id: 's1', nome: 'a.mp3' },
  { id: 's2', nome: 'b.wav' },
];

async function abrirFormulario(ponte: PonteFalsa, selecao = arquivos) {
  ponte.responder('selecionarArquivos', { ok: true, valor: selecao });
  fireEvent.click(screen.getByRole('button', { name: 'Escolher arquivos' }));
  await screen.findByRole('heading', { name: 'Dados do trabalho' });
}

const campo = (nome: string | RegExp) => screen.getByLabelText(nome) as HTMLInputElement;
const NUMERO = /^Número de falantes/;
const digitar = (nome: string | RegExp, valor: string) => fireEvent.input(campo(nome), { target: { value: valor } });
const enviar = () => fireEvent.click(screen.getByRole('button', { name: 'Iniciar transcrição' }));

describe('novo trabalho', () => {
  it('envia os ids em ordem e o trabalho mapeado; depois volta ao início com o aviso e o formulário limpo', async () => {
    const ponte = await montarAplicativo();
    await abrirFormulario(ponte);
    expect(screen.getByText('2 arquivos selecionados')).toBeTruthy();
    expect(campo('Título').value).toBe('Transcrição de arquivos');

    digitar('Título', 'Audiência 7');
    fireEvent.click(screen.getByRole('radio', { name: /Acadêmico/ }));
    digitar('Pesquisa', 'Memórias');
    digitar('Data da entrevista', '2025-03-12');
    digitar(NUMERO, '3');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Separar quem fala' }));
    expect(campo(NUMERO).disabled).toBe(true);
    enviar();

    await waitFor(() => expect(ponte.chamadasDe('iniciar')).toHaveLength(1));
    expect(ponte.chamadasDe('iniciar')[0]).toEqual([
      ['s1', 's2'],
      {
        titulo: 'Audiência 7',
        modelo: 'academico',
        metadados: { pesquisa: 'Memórias', dataEntrevista: '2025-03-12' },
        vocabulario: [],
        separarFalantes: false,
        numeroFalantes: 3,
      },
    ]);
    await screen.findByRole('heading', { name: 'Solte sua gravação aqui' });
    expect(screen.getByRole('status').textContent).toBe(TRABALHO_ADICIONADO);
    // O aviso fica enquanto o trabalho novo só aparece na fila e sai quando a fila anda, mas não antes de alguns
    // segundos na tela.
    const trabalho = (estado: 'na_fila' | 'preparando' | 'pronto') =>
      estadoFalso({ trabalhos: [{ id: 't1', titulo: 'Audiência 7', estado, progresso: 0 }] });
    act(() => ponte.emitir('estado', trabalho('na_fila')));
    expect(screen.getByText(TRABALHO_ADICIONADO)).toBeTruthy();
    act(() => ponte.emitir('estado', trabalho('preparando')));
    expect(screen.getByText(TRABALHO_ADICIONADO)).toBeTruthy();
    const agora = performance.now();
    const relogio = vi.spyOn(performance, 'now').mockReturnValue(agora + AVISO_MINIMO_MS);
    act(() => ponte.emitir('estado', trabalho('pronto')));
    relogio.mockRestore();
    expect(screen.queryByText(TRABALHO_ADICIONADO)).toBeNull();

    fireEvent.click(within(screen.getByRole('navigation')).getByRole('button', { name: 'Novo trabalho' }));
    expect(screen.getByText('0 arquivos selecionados')).toBeTruthy();
    expect(campo('Título').value).toBe('');
    expect(screen.getByRole('radio', { name: /Jurídico/ })).toHaveProperty('checked', true);
  });

  it('falha do núcleo vira alerta e o formulário guarda os valores', async () => {
    const ponte = await montarAplicativo({
      iniciar: { ok: false, mensagem: 'Confira o título, o modelo e os dados do trabalho.' },
    });
    await abrirFormulario(ponte, [arquivos[0]!]);
    expect(campo('Título').value).toBe('a');
    digitar('Título', '   ');
    digitar('Número do processo', '0001');
    enviar();
    expect((await screen.findByRole('alert')).textContent).toContain('Confira o título, o modelo e os dados do trabalho.');
    expect(campo('Título').value).toBe('   ');
    expect(campo('Número do processo').value).toBe('0001');
    expect(screen.getByText('1 arquivo selecionado')).toBeTruthy();
  });

  it.each([
    ['título vazio', () => digitar('Título', '')],
    ['zero falantes', () => digitar(NUMERO, '0')],
    ['101 falantes', () => digitar(NUMERO, '101')],
    ['número quebrado', () => digitar(NUMERO, '2.5')],
  ])('a página barra o envio com %s', async (_caso, preparar) => {
    const ponte = await montarAplicativo();
    await abrirFormulario(ponte);
    preparar();
    enviar();
    await act(async () => undefined);
    expect(ponte.chamadasDe('iniciar')).toHaveLength(0);
  });

  it('sem arquivos o envio fica desabilitado e o aviso oferece escolher; Voltar guarda o que foi digitado', async () => {
    const ponte = await montarAplicativo();
    fireEvent.click(within(screen.getByRole('navigation')).getByRole('button', { name: 'Novo trabalho' }));
    expect(screen.getByRole('button', { name: 'Iniciar transcrição' })).toHaveProperty('disabled', true);
    expect(screen.getByText(/Escolha os arquivos para preparar um novo trabalho\./)).toBeTruthy();
    digitar('Título', 'Rascunho');
    fireEvent.click(screen.getByRole('button', { name: 'Voltar' }));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Início');

    await abrirFormulario(ponte);
    expect(campo('Título').value).toBe('Transcrição de arquivos');
    ponte.responder('selecionarArquivos', { ok: true, valor: [] });
    fireEvent.click(within(screen.getByRole('navigation')).getByRole('button', { name: 'Início' }));
    fireEvent.click(screen.getByRole('button', { name: 'Escolher arquivos' }));
    await waitFor(() => expect(ponte.chamadasDe('selecionarArquivos')).toHaveLength(2));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Início');
  });
});
