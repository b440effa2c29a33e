// Montador do corpo de SalvarDocumento: guarda uma cópia do documento e monta o JSON a partir das diferenças.
//
// Roda dentro do worker (montadorCorpo.worker.ts); fica separado dele para ser testado sem worker.
import type { Documento } from '../../comum/tipos';
import { aplicarDiferenca, type Diferenca } from './diferencaDocumento';

export interface PedidoCorpo {
  pedido: number;
  diferenca: Diferenca;
  // Falso só para entregar a cópia inicial, sem montar corpo.
  montar: boolean;
}

export type RespostaCorpo = { pedido: number; corpo: Blob | null } | { pedido: number; erro: string };

export function criarMontador() {
  let copia: Documento | null = null;
  return (mensagem: PedidoCorpo): RespostaCorpo => {
    try {
      copia = aplicarDiferenca(copia, mensagem.diferenca);
      if (!mensagem.montar) return { pedido: mensagem.pedido, corpo: null };
      // Os mesmos argumentos que a ponte mandaria: o vetor com o documento.
      const corpo = new Blob([JSON.stringify([copia])], { type: 'application/json' });
      return { pedido: mensagem.pedido, corpo };
    } catch (erro) {
      // A cópia pode ter ficado pela metade: o próximo pedido precisa vir inteiro.
      copia = null;
      return { pedido: mensagem.pedido, erro: erro instanceof Error ? erro.message : String(erro) };
    }
  };
}
