// Fluxo de fechamento: salva o que está pendente e só então autoriza o núcleo a fechar a janela.
import type { Ponte } from './ponte';

export const SALVANDO_ANTES_DE_FECHAR = 'Salvando alterações antes de fechar...';
export const FALHA_AO_FECHAR =
  'Não foi possível salvar as últimas alterações. Tente salvar novamente antes de fechar.';

export interface AlvoFechamento {
  ponte: Pick<Ponte, 'confirmarFechamento'>;
  descarregarTudo(): Promise<void>;
  definirFechando(fechando: boolean): void;
  definirSucesso(texto: string): void;
  definirAlerta(texto: string): void;
}

/** Devolve o tratador de "fechar-app"; um pedido que chega durante o fluxo é ignorado. */
export function criarFechamento(alvo: AlvoFechamento): () => Promise<void> {
  let fechando = false;
  return async () => {
    if (fechando) return;
    fechando = true;
    alvo.definirFechando(true);
    alvo.definirSucesso(SALVANDO_ANTES_DE_FECHAR);
    try {
      await alvo.descarregarTudo();
      const confirmacao = await alvo.ponte.confirmarFechamento();
      if (!confirmacao.ok) throw new Error(confirmacao.mensagem);
      // Sucesso: o núcleo fecha a janela; a moldura fica inerte até lá.
    } catch {
      fechando = false;
      alvo.definirFechando(false);
      alvo.definirSucesso('');
      alvo.definirAlerta(FALHA_AO_FECHAR);
    }
  };
}
