// Localizar e substituir, ao lado da busca: opções da busca, o substituto, "Substituir" e "Substituir todas".
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import type { OpcoesBusca } from './localizar';

interface Props {
  opcoes: OpcoesBusca;
  definirOpcoes: (opcoes: OpcoesBusca) => void;
  temOcorrencias: boolean;
  substituir: (substituto: string) => void;
  substituirTodas: (substituto: string) => void;
  aoFechar: () => void;
  /** Muda a cada Ctrl+H: o campo do substituto volta a receber o foco. */
  pedidoFoco: number;
}

export function PainelSubstituir(props: Props) {
  const { opcoes, definirOpcoes, temOcorrencias, substituir, substituirTodas, aoFechar, pedidoFoco } = props;
  const [substituto, setSubstituto] = useState('');
  const campoRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    campoRef.current?.focus();
    campoRef.current?.select();
  }, [pedidoFoco]);

  const aoTeclar = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter' && !e.ctrlKey && temOcorrencias) {
      e.preventDefault();
      substituir(substituto);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      aoFechar();
    }
  };

  return (
    <div className="editor-substituir" role="group" aria-label="Substituir">
      <label className="editor-substituir-campo">
        <span>Substituir por</span>
        <input ref={campoRef} type="text" value={substituto} onChange={(e) => setSubstituto(e.currentTarget.value)} onKeyDown={aoTeclar} />
      </label>
      <label>
        <input
          type="checkbox"
          checked={opcoes.diferenciarMaiusculas}
          onChange={(e) => definirOpcoes({ ...opcoes, diferenciarMaiusculas: e.currentTarget.checked })}
        />
        {' Maiúsculas e minúsculas'}
      </label>
      <label>
        <input
          type="checkbox"
          checked={opcoes.palavrasInteiras}
          onChange={(e) => definirOpcoes({ ...opcoes, palavrasInteiras: e.currentTarget.checked })}
        />
        {' Palavras inteiras'}
      </label>
      <button type="button" className="editor-botao" disabled={!temOcorrencias} onClick={() => substituir(substituto)}>
        Substituir
      </button>
      <button type="button" className="editor-botao" disabled={!temOcorrencias} onClick={() => substituirTodas(substituto)}>
        Substituir todas
      </button>
      <button type="button" className="editor-botao" onClick={aoFechar}>
        Fechar substituir
      </button>
    </div>
  );
}
