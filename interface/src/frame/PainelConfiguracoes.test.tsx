// Configurações: campos por modo, escolha de pasta, salvamento e a cópia local refeita a cada visita.
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { estadoFalso } from './ponteFalsa';
import { montarAplicativo } from './testeAplicativo';

afterEach(() => {
  cleanup();
  delete globalThis.verbeta;
});

function irPara(tela: string) {
  fireEvent.click(within(screen.getByRole('navigation')).getByRole('button', { name: tela }));
}

const campo = (nome: string) => screen.getByLabelText(nome) as HTMLInputElement;
const salvar = () => fireEvent.click(screen.getByRole('button', { name: 'Salvar configurações' }));

describe('configurações', () => {
  it('fora do desenvolvimento mostra a pasta e o endereço em uso só para leitura, e envia os demais valores como vieram', async () => {
    const ponte = await montarAplicativo();
    irPara('Configurações');
    expect(screen.queryByLabelText('Caminho do ffmpeg')).toBeNull();
    const endereco = campo('Endereço do servidor');
    expect(endereco.readOnly).toBe(true);
    expect(endereco.value).toBe('https://transcricao.exemplo.com.br');
    expect(screen.queryByText('definido pelo administrador')).toBeNull();
    expect(screen.getByRole('heading', { name: 'Privacidade' })).toBeTruthy();

    fireEvent.input(campo('Pasta dos documentos'), { target: { value: 'relativa' } });
    salvar();
    await waitFor(() => expect(ponte.chamadasDe('salvarConfiguracoes')).toHaveLength(1));
    expect(ponte.chamadasDe('salvarConfiguracoes')[0]).toEqual([
      { pastaDocumentos: 'relativa', servidor: 'https://transcricao.exemplo.com.br', ffmpeg: 'ffmpeg', ffprobe: 'ffprobe' },
    ]);
    expect((await screen.findByText('Configurações salvas.')).getAttribute('role')).toBe('status');
  });

  it('o endereço escolhido na instalação aparece como definido pelo administrador', async () => {
    await montarAplicativo(
      {},
      estadoFalso({
        servidorAdministrador: true,
        configuracoes: { pastaDocumentos: '/home/ana/Documentos/Verbeta', servidor: 'http://127.0.0.1:8787', ffmpeg: '', ffprobe: '' },
      }),
    );
    irPara('Configurações');
    const endereco = campo('Endereço do servidor definido pelo administrador');
    expect(endereco.readOnly).toBe(true);
    expect(endereco.value).toBe('http://127.0.0.1:8787');
  });

  it('em desenvolvimento exige ferramentas e um endereço bem formado', async () => {
    const ponte = await montarAplicativo({}, estadoFalso({ desenvolvimento: true }));
    irPara('Configurações');
    fireEvent.input(campo('Endereço do servidor desenvolvimento'), { target: { value: 'não é url' } });
    salvar();
    fireEvent.input(campo('Endereço do servidor desenvolvimento'), { target: { value: 'http://127.0.0.1:8080' } });
    fireEvent.input(campo('Caminho do ffprobe'), { target: { value: '' } });
    salvar();
    expect(ponte.chamadasDe('salvarConfiguracoes')).toHaveLength(0);
    fireEvent.input(campo('Caminho do ffprobe'), { target: { value: '/usr/bin/ffprobe' } });
    salvar();
    await waitFor(() => expect(ponte.chamadasDe('salvarConfiguracoes')).toHaveLength(1));
    expect(ponte.chamadasDe('salvarConfiguracoes')[0]).toEqual([
      {
        pastaDocumentos: '/home/ana/Documentos/Verbeta',
        servidor: 'http://127.0.0.1:8080',
        ffmpeg: 'ffmpeg',
        ffprobe: '/usr/bin/ffprobe',
      },
    ]);
  });

  it('pasta escolhida só entra no campo; cancelar não muda nada; sair e voltar mostra a guardada', async () => {
    const ponte = await montarAplicativo({ escolherPasta: { ok: true, valor: '' } });
    irPara('Configurações');
    fireEvent.click(screen.getByRole('button', { name: 'Escolher pasta' }));
    await waitFor(() => expect(ponte.chamadasDe('escolherPasta')).toHaveLength(1));
    await waitFor(() => expect(screen.queryByRole('status')).toBeNull());
    expect(campo('Pasta dos documentos').value).toBe('/home/ana/Documentos/Verbeta');
    expect(screen.queryByRole('alert')).toBeNull();

    ponte.responder('escolherPasta', { ok: true, valor: '/mnt/dados/Transcricoes' });
    fireEvent.click(screen.getByRole('button', { name: 'Escolher pasta' }));
    await waitFor(() => expect(campo('Pasta dos documentos').value).toBe('/mnt/dados/Transcricoes'));
    expect(ponte.chamadasDe('salvarConfiguracoes')).toHaveLength(0);

    irPara('Início');
    irPara('Configurações');
    expect(campo('Pasta dos documentos').value).toBe('/home/ana/Documentos/Verbeta');
  });

  it('falha ao salvar mostra o texto do núcleo e guarda o que foi digitado; ocupado desabilita os dois botões', async () => {
    let responder!: () => void;
    await montarAplicativo({
      salvarConfiguracoes: () =>
        new Promise((r) =>
          (responder = () => r({ ok: false, mensagem: 'Escolha uma pasta com caminho completo para os documentos.' }))),
    });
    irPara('Configurações');
    fireEvent.input(campo('Pasta dos documentos'), { target: { value: 'docs' } });
    salvar();
    expect(screen.getByRole('button', { name: 'Escolher pasta' })).toHaveProperty('disabled', true);
    expect(screen.getByRole('button', { name: 'Salvar configurações' })).toHaveProperty('disabled', true);
    responder();
    expect((await screen.findByRole('alert')).textContent).toContain('Escolha uma pasta com caminho completo');
    expect(campo('Pasta dos documentos').value).toBe('docs');
  });
});
