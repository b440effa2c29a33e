// Tela do documento: barra com salvamento e exportações, o editor com as falas e o player.
import type { Locator } from 'playwright-core';
import { observarTextos } from '../suporte/observador';
import { Moldura } from './moldura';

export const STATUS_SALVO = 'Salvo neste computador';
export const STATUS_SALVANDO = 'Salvando alterações...';
const PREFIXO_EXPORTACAO = 'Exportação salva: ';

export type RotuloExportacao = 'Word' | 'SRT' | 'TXT';

export class TelaDocumento extends Moldura {
  get editor(): Locator {
    return this.pagina.getByRole('region', { name: 'Editor de degravação' });
  }

  // As falas da lista (as fichas dos falantes também são itens de lista, noutra lista).
  get falas(): Locator {
    return this.editor.getByRole('list', { name: 'Falas da degravação' }).getByRole('listitem');
  }

  get status(): Locator {
    return this.pagina.locator('.painel-documento-status');
  }

  get alertaDoPainel(): Locator {
    return this.pagina.locator('.painel-documento').getByRole('alert');
  }

  get audio(): Locator {
    return this.pagina.getByRole('region', { name: 'Player de áudio' }).locator('audio');
  }

  textoDaFala(numero: number): Locator {
    return this.editor.getByRole('textbox', { name: `Texto da fala ${numero}`, exact: true });
  }

  async textos(): Promise<string[]> {
    return this.editor.getByRole('textbox', { name: /^Texto da fala / }).evaluateAll((caixas) =>
      caixas.map((c) => (c as HTMLTextAreaElement).value),
    );
  }

  async esperarStatus(texto: string, prazoMs = 10_000): Promise<void> {
    await this.status.filter({ hasText: texto }).waitFor({ timeout: prazoMs });
  }

  // Troca o texto inteiro da fala, como quem apaga e digita de novo.
  async editarFala(numero: number, texto: string): Promise<void> {
    await this.textoDaFala(numero).fill(texto);
  }

  // Edita e espera o salvamento automático terminar, passando por "Salvando alterações...". Esse estado pode durar
  // menos que um quadro: o registro dos textos o vê mesmo quando a espera por um elemento visível o perderia.
  async editarESalvar(numero: number, texto: string, prazoMs = 10_000): Promise<void> {
    const status = await observarTextos(this.pagina, '.painel-documento-status');
    await this.editarFala(numero, texto);
    const fim = Date.now() + prazoMs;
    for (;;) {
      const vistos = await status.ler();
      const salvando = vistos.findLastIndex((t) => t.includes(STATUS_SALVANDO));
      if (salvando >= 0 && vistos.slice(salvando + 1).some((t) => t.includes(STATUS_SALVO))) return;
      if (Date.now() > fim) {
        throw new Error(`o salvamento não passou por "${STATUS_SALVANDO}" até "${STATUS_SALVO}": ${vistos.join(' → ')}`);
      }
      await this.pagina.waitForTimeout(50);
    }
  }

  async desfazer(): Promise<void> {
    await this.editor.getByRole('button', { name: 'Desfazer', exact: true }).click();
  }

  async refazer(): Promise<void> {
    await this.editor.getByRole('button', { name: 'Refazer', exact: true }).click();
  }

  // Exporta e devolve o caminho que o aplicativo informou (o do roteiro de respostas do diálogo).
  // Uma falha aparece no alerta do painel e vira o erro do teste.
  async exportar(rotulo: RotuloExportacao): Promise<string> {
    const antes = await this.status.innerText();
    await this.pagina.getByRole('button', { name: rotulo, exact: true }).click();
    await this.pagina.waitForFunction(
      ([prefixo, anterior]) => {
        const texto = document.querySelector('.painel-documento-status')?.textContent ?? '';
        return (texto.startsWith(prefixo) && texto !== anterior) || document.querySelector('.painel-documento-alerta');
      },
      [PREFIXO_EXPORTACAO, antes] as const,
    );
    if (await this.alertaDoPainel.isVisible()) {
      throw new Error(`a exportação ${rotulo} falhou: ${await this.alertaDoPainel.innerText()}`);
    }
    return (await this.status.innerText()).slice(PREFIXO_EXPORTACAO.length);
  }

  // O botão de tempo da fala: leva o player ao início dela e toca.
  async ouvirFala(numero: number): Promise<void> {
    await this.falas.nth(numero - 1).getByRole('button', { name: /^Ouvir / }).click();
  }

  // Shift+clique no tempo de uma fala: marca a sequência da fala selecionada até ela.
  async marcarSequenciaAte(numero: number): Promise<void> {
    await this.falas.nth(numero - 1).getByRole('button', { name: /^Ouvir / }).click({ modifiers: ['Shift'] });
  }

  get statusSequencia(): Locator {
    return this.editor.getByRole('group', { name: 'Sequência de falas' }).getByRole('status');
  }

  // Abre o menu de um falante pela ficha dele (o nome falado começa pelo nome do falante).
  async abrirFalante(nome: string): Promise<void> {
    await this.editor.getByRole('button', { name: new RegExp(`^${nome} \\d+ falas?$`) }).click();
  }

  async juntarFalante(nome: string, com: string): Promise<void> {
    await this.abrirFalante(nome);
    await this.editor.getByRole('combobox', { name: 'Juntar com…' }).selectOption({ label: com });
    await this.editor.getByRole('button', { name: 'Juntar', exact: true }).click();
  }

  // Busca o trecho, abre o substituir (Ctrl+H) e substitui todas as ocorrências.
  async substituirTodas(busca: string, substituto: string): Promise<void> {
    await this.editor.getByRole('searchbox', { name: 'Buscar no texto' }).fill(busca);
    await this.pagina.keyboard.press('Control+h');
    await this.editor.getByRole('textbox', { name: 'Substituir por' }).fill(substituto);
    await this.editor.getByRole('button', { name: 'Substituir todas' }).click();
  }
}
