// Tela inicial: área de importação e fila de trabalhos.
import type { Locator } from 'playwright-core';
import { Moldura } from './moldura';

// Rótulos que a linha de um trabalho mostra, na ordem em que os estados acontecem.
export const ROTULOS_ESTADO = [
  'Preparando áudio',
  'Enviando áudio',
  'Na fila',
  'Transcrevendo',
  'Pronto para abrir',
] as const;

export class TelaInicio extends Moldura {
  get areaImportacao(): Locator {
    return this.pagina.getByRole('region', { name: 'Área para soltar arquivos' });
  }

  get fila(): Locator {
    return this.pagina.getByRole('region', { name: 'Fila de trabalhos' });
  }

  linha(titulo: string): Locator {
    return this.fila.getByRole('listitem').filter({ hasText: titulo });
  }

  // O diálogo de arquivos é respondido pelo roteiro de respostas do teste.
  async escolherArquivos(): Promise<void> {
    await this.areaImportacao.getByRole('button', { name: 'Escolher arquivos' }).click();
  }

  // "Abrir um .vbt": o diálogo de abrir do roteiro responde; volta quando o núcleo respondeu.
  async abrirVbt(): Promise<void> {
    const resposta = this.pagina.waitForResponse((r) => r.url().endsWith('/_ponte/AbrirDocumento'));
    await this.pagina.getByRole('button', { name: 'Abrir um .vbt' }).click();
    await resposta;
  }

  async esperarPronto(titulo: string, prazoMs = 60_000): Promise<void> {
    await this.linha(titulo).getByRole('button', { name: 'Abrir documento' }).waitFor({ timeout: prazoMs });
  }

  async abrirDocumento(titulo: string): Promise<void> {
    await this.linha(titulo).getByRole('button', { name: 'Abrir documento' }).click();
  }
}
