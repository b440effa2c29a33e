// Da escolha de uma gravação ao documento exportado, pela interface real no Chromium, com capturas de cada tela.
import { mkdir, readFile, stat, writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TelaDocumento, STATUS_SALVO } from './paginas/documento';
import { TITULO_GRAVACAO } from './paginas/fluxos';
import { TelaFormulario } from './paginas/formulario';
import { ROTULOS_ESTADO, TelaInicio } from './paginas/inicio';
import { iniciarAmbiente, PASTA_CAPTURAS, type Ambiente } from './suporte/ambiente';
import { caminhoDoDocumento, documentoNoDisco, entradasDocx, textosNoDisco } from './suporte/arquivos';
import { observarTextos } from './suporte/observador';

// Textos do serviço de referência para as três falas de uma gravação de 15 s.
const FALAS_DO_SERVICO = [
  'Bom dia a todos e obrigado pela presença.',
  'Vamos começar pela apresentação de cada um.',
  'Eu gostaria de esclarecer um ponto importante.',
];
const TEXTO_CORRIGIDO = 'Vamos começar pelas apresentações.';
// Cópia do documento na mesma pasta (e com o mesmo índice), aberta depois pelo diálogo de abrir.
const COPIA_VBT = 'copia revisada.vbt';

let amb: Ambiente;

beforeAll(async () => {
  amb = await iniciarAmbiente({
    nome: 'da-gravacao-ao-documento',
    respostasDialogos: (p) => [
      [p.gravacao],
      join(p.exportacoes, 'audiencia.txt'),
      join(p.exportacoes, 'audiencia.srt'),
      join(p.exportacoes, 'audiencia.docx'),
      null,
      join(p.documentos, 'Verbeta', COPIA_VBT),
    ],
  });
  await mkdir(PASTA_CAPTURAS, { recursive: true });
});

afterAll(async () => {
  await amb?.encerrar();
});

describe('da gravação ao documento exportado', () => {
  it('a gravação escolhida vira um trabalho que passa pelos estados até ficar pronto', async () => {
    const inicio = new TelaInicio(amb.pagina);
    await inicio.esperarTela('Início');
    await inicio.fila.getByText('A primeira transcrição começa com um arquivo').waitFor();
    await inicio.capturar(join(PASTA_CAPTURAS, '1-inicio.png'));

    await inicio.escolherArquivos();
    const formulario = new TelaFormulario(amb.pagina);
    await formulario.esperarTela('Novo trabalho');
    expect(await formulario.arquivos.allInnerTexts()).toEqual(['Audiência 12.03.wav']);
    expect(await formulario.campoTitulo.inputValue()).toBe(TITULO_GRAVACAO);
    await formulario.campo('Número do processo').fill('0001234-56.2024.8.26.0100');
    // Uma regra de estilo de outra tela já deixou estes botões transparentes, mas clicáveis.
    expect(await formulario.opacidadeVisivel(formulario.botaoVoltar)).toBe(1);
    expect(await formulario.opacidadeVisivel(formulario.botaoIniciar)).toBe(1);
    await formulario.capturar(join(PASTA_CAPTURAS, '2-formulario.png'));

    const linhaDoTrabalho = await observarTextos(amb.pagina, '.fila-trabalhos li');
    await formulario.iniciar();
    await inicio.esperarTela('Início');
    await inicio.linhaDeSucesso('Trabalho adicionado. Acompanhe o andamento na fila.').waitFor();
    await inicio.esperarPronto(TITULO_GRAVACAO);
    await inicio.capturar(join(PASTA_CAPTURAS, '3-fila-com-trabalho-pronto.png'));

    // Os rótulos na ordem em que a linha os mostrou. Os estados do serviço duram uma consulta (3 s) e
    // sempre aparecem; os locais podem passar rápido demais para um quadro, e "Na fila" também nomeia a
    // espera local antes do preparo.
    const rotulos = (await linhaDoTrabalho.ler()).flatMap((t) => ROTULOS_ESTADO.filter((r) => t.includes(r)));
    const sequencia = rotulos.filter((r, i) => r !== rotulos[i - 1]);
    if (sequencia[0] === 'Na fila' && sequencia.length > 1 && sequencia[1] !== 'Transcrevendo') sequencia.shift();
    expect(sequencia).toEqual(ROTULOS_ESTADO.filter((r) => sequencia.includes(r)));
    expect(sequencia.slice(-3)).toEqual(['Na fila', 'Transcrevendo', 'Pronto para abrir']);
  });

  it('o documento aberto mostra as falas do serviço e o player com a gravação', async () => {
    await new TelaInicio(amb.pagina).abrirDocumento(TITULO_GRAVACAO);
    const documento = new TelaDocumento(amb.pagina);
    await documento.esperarTela('Documento');
    await documento.textoDaFala(1).waitFor();

    expect(await documento.textos()).toEqual(FALAS_DO_SERVICO);
    expect(await documento.falas.first().getAttribute('aria-label')).toBe('Fala 1, Falante 1, [00:00:00]');
    expect(await documento.status.innerText()).toBe(STATUS_SALVO);
    expect(await documento.audio.getAttribute('src')).toMatch(/^\/audio\/[0-9a-f]{32}$/);
    await amb.pagina.waitForFunction(
      (audio) => audio instanceof HTMLAudioElement && audio.duration > 0,
      await documento.audio.elementHandle(),
    );
    await documento.capturar(join(PASTA_CAPTURAS, '4-editor.png'));
  });

  it('uma correção é salva no .vbt, desfeita e refeita, e cada passo chega ao disco', async () => {
    const documento = new TelaDocumento(amb.pagina);

    await documento.editarESalvar(2, TEXTO_CORRIGIDO);
    expect(await textosNoDisco(amb.documentos)).toEqual([FALAS_DO_SERVICO[0], TEXTO_CORRIGIDO, FALAS_DO_SERVICO[2]]);

    await documento.desfazer();
    expect(await documento.textoDaFala(2).inputValue()).toBe(FALAS_DO_SERVICO[1]);
    await documento.esperarStatus(STATUS_SALVO);
    await expect.poll(() => textosNoDisco(amb.documentos)).toEqual(FALAS_DO_SERVICO);

    await documento.refazer();
    expect(await documento.textoDaFala(2).inputValue()).toBe(TEXTO_CORRIGIDO);
    await documento.esperarStatus(STATUS_SALVO);
    await expect.poll(() => textosNoDisco(amb.documentos)).toContain(TEXTO_CORRIGIDO);
  });

  it('as exportações TXT, SRT e Word ficam nos caminhos escolhidos com o texto corrigido', async () => {
    const documento = new TelaDocumento(amb.pagina);

    const txt = await documento.exportar('TXT');
    expect(txt).toBe(join(amb.exportacoes, 'audiencia.txt'));
    const textoTxt = await readFile(txt, 'utf8');
    expect(textoTxt).toContain(TEXTO_CORRIGIDO);
    expect(textoTxt).toContain(FALAS_DO_SERVICO[0]);
    expect(textoTxt).not.toContain(FALAS_DO_SERVICO[1]);

    const srt = await documento.exportar('SRT');
    expect(srt).toBe(join(amb.exportacoes, 'audiencia.srt'));
    // A legenda quebra as linhas longas: compara o texto de cada bloco com as linhas reunidas.
    const blocos = (await readFile(srt, 'utf8')).split(/\r?\n\r?\n/).filter(Boolean);
    const legendas = blocos.map((b) => {
      const [numero, tempos, ...texto] = b.split(/\r?\n/);
      return { numero, tempos, texto: texto.join(' ') };
    });
    expect(legendas[1]).toEqual({
      numero: '2',
      tempos: '00:00:05,000 --> 00:00:10,000',
      texto: `Falante 2: ${TEXTO_CORRIGIDO}`,
    });
    expect(legendas).toHaveLength(3);

    const docx = await documento.exportar('Word');
    expect(docx).toBe(join(amb.exportacoes, 'audiencia.docx'));
    expect((await stat(docx)).size).toBeGreaterThan(0);
    const entradas = await entradasDocx(docx);
    expect(entradas['[Content_Types].xml']).toBeDefined();
    expect(entradas['word/document.xml']).toContain('Vamos começar pelas apresentações.');

    // As exportações não mudaram o documento no disco.
    expect((await documentoNoDisco(amb.documentos)).segmentos?.[1]?.texto).toBe(TEXTO_CORRIGIDO);
  });

  it('um .vbt escolhido no diálogo de abrir mostra o arquivo, com a gravação do índice da pasta', async () => {
    const inicio = new TelaInicio(amb.pagina);
    const documento = new TelaDocumento(amb.pagina);
    const audioAntes = await documento.audio.getAttribute('src');
    const vbt = await caminhoDoDocumento(amb.documentos);
    const copia = await documentoNoDisco(amb.documentos);
    copia.segmentos![2]!.texto = 'Texto que só existe na cópia.';
    await writeFile(join(dirname(vbt), COPIA_VBT), JSON.stringify(copia, null, 2));

    // Primeiro o diálogo cancelado: nada muda.
    await inicio.irPara('Início');
    await inicio.abrirVbt();
    expect(await inicio.titulo.innerText()).toBe('Início');
    expect(await inicio.alerta.count()).toBe(0);

    await inicio.abrirVbt();
    await documento.esperarTela('Documento');
    await documento.textoDaFala(3).waitFor();
    expect(await documento.textos()).toEqual([FALAS_DO_SERVICO[0], TEXTO_CORRIGIDO, 'Texto que só existe na cópia.']);
    const audio = await documento.audio.getAttribute('src');
    expect(audio).toMatch(/^\/audio\/[0-9a-f]{32}$/);
    expect(audio).not.toBe(audioAntes);
    await amb.pagina.waitForFunction(
      (el) => el instanceof HTMLAudioElement && el.duration > 0,
      await documento.audio.elementHandle(),
    );
    expect(amb.errosPagina).toEqual([]);
  });
});
