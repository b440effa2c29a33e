// Palavras no Chromium: F8 percorre as incertas em ordem, uma correção mantém os tempos das outras palavras no
// .vbt, e a legenda SRT sai com os tempos de palavra da fala corrigida.
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { STATUS_SALVO, type TelaDocumento } from './paginas/documento';
import { transcreverEAbrir } from './paginas/fluxos';
import { iniciarAmbiente, type Ambiente } from './suporte/ambiente';
import { documentoNoDisco } from './suporte/arquivos';

let amb: Ambiente;
let documento: TelaDocumento;

beforeAll(async () => {
  amb = await iniciarAmbiente({
    nome: 'palavras-e-audicao',
    respostasDialogos: (p) => [[p.gravacao], join(p.exportacoes, 'audiencia.srt')],
  });
  documento = await transcreverEAbrir(amb.pagina);
});

afterAll(async () => {
  await amb?.encerrar();
});

// A palavra selecionada na caixa de texto com foco, e o número da fala dela.
async function selecionada(): Promise<[string, string]> {
  return amb.pagina.evaluate(() => {
    const caixa = document.activeElement as HTMLTextAreaElement;
    return [caixa.getAttribute('aria-label') ?? '', caixa.value.slice(caixa.selectionStart, caixa.selectionEnd)];
  });
}

describe('palavras e audição', () => {
  it('F8 e Shift+F8 percorrem as palavras incertas em ordem', async () => {
    // O serviço de referência dá confiança de 0,80 a 0,98: com o limite em 0,83 ficam três incertas.
    await documento.editor.locator('.painel-audicao summary').click();
    await documento.editor.getByRole('spinbutton', { name: /Confiança abaixo de/ }).fill('0.83');
    await documento.editor.getByText(/3 palavras incertas/).waitFor();
    await documento.editor.getByRole('searchbox', { name: 'Buscar no texto' }).focus();
    const vistas: [string, string][] = [];
    for (let i = 0; i < 3; i++) {
      await amb.pagina.keyboard.press('F8');
      vistas.push(await selecionada());
    }
    expect(vistas).toEqual([
      ['Texto da fala 1', 'Bom'],
      ['Texto da fala 1', 'dia'],
      ['Texto da fala 2', 'Vamos'],
    ]);
    await amb.pagina.keyboard.press('Shift+F8');
    expect(await selecionada()).toEqual(['Texto da fala 1', 'dia']);
    // F8 pôs o áudio a tocar: parado, a lista não corre atrás dele durante a correção seguinte.
    await amb.pagina.getByRole('region', { name: 'Player de áudio' }).getByRole('button', { name: 'Pausar' }).click();
  });

  it('corrigir uma palavra mantém no .vbt os tempos das outras, e a SRT usa os tempos de palavra da fala', async () => {
    const antes = (await documentoNoDisco(amb.documentos)).segmentos![1]!;
    await documento.editarESalvar(2, antes.texto.replace('pela', 'pelas'));
    const depois = (await documentoNoDisco(amb.documentos)).segmentos![1]!;
    const k = antes.palavras!.findIndex((p) => p.t === 'pela');
    expect(depois.palavras!.map((p) => p.t)).toEqual(antes.palavras!.map((p) => (p.t === 'pela' ? 'pelas' : p.t)));
    depois.palavras!.forEach((p, i) => {
      if (i !== k) expect(p).toEqual(antes.palavras![i]);
    });
    expect(depois.palavras![k]).not.toHaveProperty('confianca');
    expect(depois.palavras![k]!.inicio).toBeCloseTo(antes.palavras![k]!.inicio, 6);

    await documento.esperarStatus(STATUS_SALVO);
    const srt = await readFile(await documento.exportar('SRT'), 'utf8');
    const bloco = srt.split(/\r?\n\r?\n/).find((b) => b.includes('pelas'))!;
    const [, tempos] = bloco.split(/\r?\n/);
    const fmt = (s: number) => new Date(Math.round(s * 1000)).toISOString().slice(11, 23).replace('.', ',');
    expect(tempos).toBe(`${fmt(depois.palavras![0]!.inicio)} --> ${fmt(depois.palavras!.at(-1)!.fim)}`);
    expect(amb.errosPagina).toEqual([]);
  });
});
