// Diálogo modal com os atalhos de teclado da revisão; prende o foco e o devolve ao fechar.
import { useEffect, useId, useRef, type KeyboardEvent } from 'react';

export const ATALHOS: readonly (readonly [string, string])[] = [
  ['Ctrl+Espaço', 'Tocar ou pausar'],
  ['Ctrl+← / Ctrl+→', 'Voltar ou avançar 5 segundos'],
  ['Ctrl+, / Ctrl+.', 'Diminuir ou aumentar a velocidade'],
  ['Ctrl+Shift+L', 'Repetir a fala atual (ligar ou desligar)'],
  ['Ctrl+clique numa palavra', 'Ouvir a partir da palavra'],
  ['F8 / Shift+F8', 'Próxima ou anterior palavra incerta'],
  ['Alt+↑ / Alt+↓', 'Ir à fala anterior ou próxima'],
  ['Alt+Shift+↑ / Alt+Shift+↓ ou Shift+clique no tempo', 'Marcar uma sequência de falas'],
  ['Alt+1 … Alt+9', 'Dar a fala ou a sequência ao falante 1 a 9 da lista'],
  ['Esc na lista', 'Desmarcar a sequência de falas'],
  ['Ctrl+Enter', 'Conferir e ir à próxima fala'],
  ['Ctrl+Shift+D', 'Dividir a fala no cursor'],
  ['Ctrl+Shift+J', 'Juntar com a próxima fala'],
  ['Ctrl+Shift+I', 'Inserir [inaudível] no cursor'],
  ['Ctrl+F', 'Buscar no texto'],
  ['Ctrl+H', 'Localizar e substituir'],
  ['Ctrl+Z / Ctrl+Y', 'Desfazer ou refazer'],
  ['Enter / Shift+Enter na busca', 'Próxima ocorrência ou anterior'],
  ['F1', 'Abrir esta ajuda'],
  ['Esc', 'Fechar ajuda'],
];

interface Props {
  aoFechar: () => void;
  // Chamado ao fechar quando o elemento que tinha o foco saiu da página (a linha saiu da janela desenhada).
  devolverFoco?: () => void;
}

export function AjudaAtalhos({ aoFechar, devolverFoco }: Props) {
  const devolverRef = useRef(devolverFoco);
  devolverRef.current = devolverFoco;
  const fecharRef = useRef<HTMLButtonElement>(null);
  const idTitulo = useId();
  const idDescricao = useId();

  useEffect(() => {
    const anterior = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    fecharRef.current?.focus();
    return () => {
      if (anterior?.isConnected) anterior.focus({ preventScroll: true });
      else devolverRef.current?.();
    };
  }, []);

  const aoTeclar = (e: KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      aoFechar();
    } else if (e.key === 'Tab') {
      e.preventDefault();
      fecharRef.current?.focus();
    }
  };

  return (
    <div
      className="ajuda-fundo"
      onKeyDown={aoTeclar}
      onClick={(e) => {
        if (e.target === e.currentTarget) aoFechar();
      }}
    >
      <div className="ajuda" role="dialog" aria-modal="true" aria-labelledby={idTitulo} aria-describedby={idDescricao}>
        <h2 id={idTitulo}>Atalhos de revisão</h2>
        <p id={idDescricao}>Use o teclado para ouvir, corrigir e continuar.</p>
        <dl className="ajuda-lista">
          {ATALHOS.map(([tecla, descricao]) => (
            <div key={tecla}>
              <dt>
                <kbd>{tecla}</kbd>
              </dt>
              <dd>{descricao}</dd>
            </div>
          ))}
        </dl>
        <button ref={fecharRef} type="button" onClick={aoFechar}>
          Fechar ajuda
        </button>
      </div>
    </div>
  );
}
