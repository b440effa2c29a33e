// Barra da sequência de falas marcada: quantas são, a quem dá-las e desmarcar.
import { useId, useState } from 'react';
import type { Falante } from '../../comum/tipos';
import { OpcoesFalantes } from '../falantes/OpcoesFalantes';
import { formatarNumero } from '../tempo';

/** Começo (a fala selecionada quando a sequência começou) e a outra ponta, por id. */
export interface Sequencia {
  ancora: string;
  extremo: string;
}

interface Props {
  quantas: number;
  falantes: readonly Falante[];
  atribuir: (falanteId: string) => void;
  limpar: () => void;
}

export function SequenciaFalas({ quantas, falantes, atribuir, limpar }: Props) {
  const [destino, setDestino] = useState('');
  const idDar = useId();
  return (
    <div className="editor-sequencia" role="group" aria-label="Sequência de falas">
      <span role="status">{`${formatarNumero(quantas)} ${quantas === 1 ? 'fala selecionada' : 'falas selecionadas'}`}</span>
      <label htmlFor={idDar}>Dar a</label>
      <select id={idDar} value={destino} onChange={(e) => setDestino(e.currentTarget.value)}>
        <OpcoesFalantes falantes={falantes} />
      </select>
      <button type="button" className="editor-botao" disabled={!destino} onClick={() => atribuir(destino)}>
        Dar
      </button>
      <button type="button" className="editor-botao" onClick={limpar}>
        Desmarcar
      </button>
    </div>
  );
}
