// Fundo da caixa de texto com as palavras incertas sublinhadas e a palavra ouvida realçada, sem tocar na caixa.
import { memo, type ReactNode, type Ref } from 'react';
import { incerta, type PalavraNoTexto } from './palavrasIncertas';

interface Props {
  texto: string;
  palavras: readonly PalavraNoTexto[];
  /** Limite de confiança; negativo quando as incertas não são marcadas. */
  limiar: number;
  /** Índice da palavra sob o áudio, ou -1. */
  ouvida: number;
  ref?: Ref<HTMLDivElement>;
}

// O texto por inteiro, em spans nas mesmas quebras da caixa (mesma fonte, largura e recuo), com a letra
// transparente: só o sublinhado e o fundo aparecem, atrás da letra da própria caixa.
export const MarcasPalavras = memo(function MarcasPalavras({ texto, palavras, limiar, ouvida, ref }: Props) {
  const partes: ReactNode[] = [];
  let ate = 0;
  for (const p of palavras) {
    const duvidosa = limiar >= 0 && incerta(p.palavra, limiar);
    const tocando = p.indice === ouvida;
    if (!duvidosa && !tocando) continue;
    if (p.inicio > ate) partes.push(texto.slice(ate, p.inicio));
    const classes = [duvidosa && 'palavra-incerta', tocando && 'palavra-ouvida'].filter(Boolean).join(' ');
    partes.push(
      <span key={p.indice} className={classes}>
        {texto.slice(p.inicio, p.fim)}
      </span>,
    );
    ate = p.fim;
  }
  partes.push(texto.slice(ate) + '\n');
  return (
    <div ref={ref} className="linha-texto linha-texto-fundo" aria-hidden="true">
      {partes}
    </div>
  );
});
