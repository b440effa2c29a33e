// A moldura da página: título da tela, navegação lateral e as linhas de mensagem sob o cabeçalho.
import type { Locator, Page } from 'playwright-core';

export type NomeTela = 'Início' | 'Novo trabalho' | 'Documento' | 'Configurações';

export class Moldura {
  constructor(readonly pagina: Page) {}

  get titulo(): Locator {
    return this.pagina.getByRole('heading', { level: 1 });
  }

  get alerta(): Locator {
    return this.pagina.locator('.mensagens').getByRole('alert');
  }

  linhaDeSucesso(texto: string): Locator {
    return this.pagina.locator('.mensagens').getByRole('status').filter({ hasText: texto });
  }

  async esperarTela(nome: NomeTela): Promise<void> {
    await this.titulo.filter({ hasText: nome }).waitFor();
  }

  async irPara(nome: NomeTela): Promise<void> {
    const navegacao = this.pagina.getByRole('navigation', { name: 'Navegação principal' });
    await navegacao.getByRole('button', { name: nome }).click();
    await this.esperarTela(nome);
  }

  // Opacidade que a pessoa vê: o produto da do elemento e das de todos os seus ancestrais.
  async opacidadeVisivel(alvo: Locator): Promise<number> {
    return alvo.evaluate((el) => {
      let opacidade = 1;
      for (let atual: Element | null = el; atual; atual = atual.parentElement) {
        opacidade *= Number(getComputedStyle(atual).opacity);
      }
      return opacidade;
    });
  }

  // A página fica estável (sem animações de progresso) antes de cada captura.
  async capturar(caminho: string): Promise<void> {
    await this.pagina.screenshot({ path: caminho, fullPage: true, animations: 'disabled' });
  }
}
