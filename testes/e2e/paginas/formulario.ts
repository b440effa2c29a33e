// Tela "Novo trabalho": arquivos escolhidos e os dados do trabalho.
import type { Locator } from 'playwright-core';
import { Moldura } from './moldura';

export class TelaFormulario extends Moldura {
  get arquivos(): Locator {
    return this.pagina.locator('.arquivos-selecionados').getByRole('listitem');
  }

  get campoTitulo(): Locator {
    return this.pagina.getByRole('textbox', { name: 'Título' });
  }

  campo(rotulo: string): Locator {
    return this.pagina.getByLabel(rotulo, { exact: true });
  }

  async escolherModelo(rotulo: 'Jurídico' | 'Acadêmico'): Promise<void> {
    await this.pagina.getByRole('radio', { name: new RegExp(`^${rotulo}`) }).check();
  }

  get botaoIniciar(): Locator {
    return this.pagina.getByRole('button', { name: 'Iniciar transcrição' });
  }

  get botaoVoltar(): Locator {
    return this.pagina.getByRole('button', { name: 'Voltar' });
  }

  async iniciar(): Promise<void> {
    await this.botaoIniciar.click();
  }
}
