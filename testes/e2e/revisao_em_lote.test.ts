// Revisão de uma audiência inteira no Chromium: sequência de falas, falantes juntados, substituir todas,
// cada passo desfeito e o resultado no .vbt e no Word; e a auditoria de acessibilidade das telas.
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { STATUS_SALVO, TelaDocumento } from './paginas/documento';
import { TITULO_GRAVACAO } from './paginas/fluxos';
import { TelaFormulario } from './paginas/formulario';
import { TelaInicio } from './paginas/inicio';
import { auditarTemas } from './suporte/acessibilidade';
import { iniciarAmbiente, type Ambiente } from './suporte/ambiente';
import { documentoNoDisco, entradasDocx, textosNoDisco } from './suporte/arquivos';

let amb: Ambiente;
let documento: TelaDocumento;

beforeAll(async () => {
  amb = await iniciarAmbiente({
    nome: 'revisao-em-lote',
    respostasDialogos: (p) => [[p.gravacao], join(p.exportacoes, 'audiencia.docx')],
  });
});

afterAll(async () => {
  await amb?.encerrar();
});

const falantesNoDisco = async () => ((await documentoNoDisco(amb.documentos)).segmentos ?? []).map((s) => s.falanteId);
const nomesNoDisco = async () => ((await documentoNoDisco(amb.documentos)).falantes ?? []).map((f) => f.nome);

describe('revisão em lote e acessibilidade', () => {
  it('as telas de início e de novo trabalho não têm achados sérios do axe, no tema claro e no escuro', async () => {
    const inicio = new TelaInicio(amb.pagina);
    await inicio.esperarTela('Início');
    const achados = await auditarTemas(amb.pagina, 'Início');
    await inicio.escolherArquivos();
    const formulario = new TelaFormulario(amb.pagina);
    await formulario.esperarTela('Novo trabalho');
    achados.push(...(await auditarTemas(amb.pagina, 'Novo trabalho')));
    await formulario.iniciar();
    await inicio.esperarTela('Início');
    await inicio.esperarPronto(TITULO_GRAVACAO);
    achados.push(...(await auditarTemas(amb.pagina, 'Início com trabalho pronto')));
    expect(achados).toEqual([]);
  });

  it('uma sequência dada a outro falante com Alt+2 chega ao .vbt, e desfazer a traz de volta', async () => {
    await new TelaInicio(amb.pagina).abrirDocumento(TITULO_GRAVACAO);
    documento = new TelaDocumento(amb.pagina);
    await documento.esperarTela('Documento');
    await documento.textoDaFala(1).waitFor();
    const antes = await falantesNoDisco();
    const segundo = (await documentoNoDisco(amb.documentos)).falantes![1]!.id;

    await documento.textoDaFala(1).focus();
    await documento.marcarSequenciaAte(3);
    expect(await documento.statusSequencia.innerText()).toBe('3 falas selecionadas');
    await amb.pagina.keyboard.press('Alt+2');
    await expect.poll(falantesNoDisco).toEqual([segundo, segundo, segundo]);

    await documento.desfazer();
    await expect.poll(falantesNoDisco).toEqual(antes);
    // O botão de desfazer ficou desabilitado e soltou o foco: Esc vale de dentro do editor.
    await documento.textoDaFala(2).focus();
    await amb.pagina.keyboard.press('Escape');
    await documento.statusSequencia.waitFor({ state: 'detached' });
  });

  it('juntar dois falantes e substituir todas chegam ao .vbt e ao Word; cada um se desfaz num passo', async () => {
    const [primeiro, segundo] = await nomesNoDisco();
    await documento.juntarFalante(primeiro!, segundo!);
    await expect.poll(nomesNoDisco).not.toContain(primeiro);
    await documento.desfazer();
    await expect.poll(nomesNoDisco).toContain(primeiro);
    await documento.refazer();
    await expect.poll(nomesNoDisco).not.toContain(primeiro);

    const textos = await textosNoDisco(amb.documentos);
    await documento.substituirTodas('pela', 'para a');
    const trocados = textos.map((t) => t.replaceAll('pela', 'para a'));
    await expect.poll(() => textosNoDisco(amb.documentos)).toEqual(trocados);
    await documento.desfazer();
    await expect.poll(() => textosNoDisco(amb.documentos)).toEqual(textos);
    await documento.refazer();
    await expect.poll(() => textosNoDisco(amb.documentos)).toEqual(trocados);
    await documento.esperarStatus(STATUS_SALVO);

    const docx = (await entradasDocx(await documento.exportar('Word')))['word/document.xml']!;
    expect(docx).toContain('para a');
    expect(docx).toContain(`${segundo!.toLocaleUpperCase('pt-BR')}:`);
    expect(docx).not.toContain(`${primeiro!.toLocaleUpperCase('pt-BR')}:`);
    expect(amb.errosPagina).toEqual([]);
  });

  it('o editor, com a sequência, o substituir, o menu de um falante e a lista de falantes de uma fala abertos, não tem achados sérios do axe', async () => {
    await documento.textoDaFala(1).focus();
    await documento.marcarSequenciaAte(2);
    const [nome] = await nomesNoDisco();
    await documento.abrirFalante(nome!);
    const achados = await auditarTemas(amb.pagina, 'Documento');
    expect(achados).toEqual([]);

    // A lista de falantes de uma fala, aberta pelo teclado.
    const seletor = amb.pagina.getByRole('combobox', { name: 'Falante da fala 3' });
    await seletor.focus();
    await seletor.press('ArrowDown');
    await amb.pagina.getByRole('listbox', { name: 'Falante da fala 3' }).waitFor();
    expect(await auditarTemas(amb.pagina, 'Documento, falantes de uma fala')).toEqual([]);
    await seletor.press('Escape');
  });
});
