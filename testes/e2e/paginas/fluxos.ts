// Caminhos que vários testes percorrem antes do que cada um verifica.
import { TelaDocumento } from './documento';
import { TelaFormulario } from './formulario';
import { TelaInicio } from './inicio';
import type { Page } from 'playwright-core';

export const TITULO_GRAVACAO = 'Audiência 12.03';

// Da tela inicial ao documento aberto: escolher a gravação (o diálogo responde com ela), iniciar com os
// dados padrão, esperar o trabalho ficar pronto e abrir o documento.
export async function transcreverEAbrir(pagina: Page): Promise<TelaDocumento> {
  const inicio = new TelaInicio(pagina);
  await inicio.escolherArquivos();
  const formulario = new TelaFormulario(pagina);
  await formulario.esperarTela('Novo trabalho');
  await formulario.iniciar();
  await inicio.esperarTela('Início');
  await inicio.esperarPronto(TITULO_GRAVACAO);
  await inicio.abrirDocumento(TITULO_GRAVACAO);
  const documento = new TelaDocumento(pagina);
  await documento.esperarTela('Documento');
  await documento.textoDaFala(1).waitFor();
  return documento;
}
