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
    const reabrir = () => {
      fechando = false;
      alvo.definirFechando(false);
      alvo.definirSucesso('');
    };
    try {
      await alvo.descarregarTudo();
    } catch {
      reabrir();
      alvo.definirAlerta(FALHA_AO_FECHAR);
      return;
    }
    const confirmacao = await alvo.ponte.confirmarFechamento();
    // Tudo já foi salvo: uma confirmação sem resposta (o aplicativo pode ter terminado antes de ela chegar)
    // não é falha de salvamento. O quadro volta, para o usuário fechar de novo se o aplicativo seguir aberto.
    if (!confirmacao.ok) reabrir();
    // Sucesso: o núcleo fecha a janela; a moldura fica inerte até lá.
  };
}
