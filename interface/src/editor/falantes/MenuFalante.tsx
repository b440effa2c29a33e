// Menu de um falante: renomear, juntar com outro (as falas passam para ele) e remover quando não tem falas.
import { useId, useState } from 'react';
import type { Falante } from '../../comum/tipos';
import { OpcoesFalantes } from './OpcoesFalantes';
import type { AcaoEdicao } from '../modelo/acaoEdicao';
import { NomeFalante } from './NomeFalante';

interface Props {
  falante: Falante;
  falantes: readonly Falante[];
  quantas: number;
  despachar: (acao: AcaoEdicao) => void;
  aoFechar: () => void;
}

export function MenuFalante({ falante, falantes, quantas, despachar, aoFechar }: Props) {
  const outros = falantes.filter((f) => f.id !== falante.id);
  const [destino, setDestino] = useState('');
  const idJuntar = useId();

  const juntar = () => {
    if (!destino) return;
    despachar({ tipo: 'juntarFalantes', origemId: falante.id, destinoId: destino });
    aoFechar();
  };

  return (
    <div className="menu-falante" role="group" aria-label={`Opções de ${falante.nome}`}>
      <NomeFalante falante={falante} despachar={despachar} />
      {outros.length > 0 && (
        <div className="menu-falante-juntar">
          <label htmlFor={idJuntar}>Juntar com…</label>
          <select id={idJuntar} value={destino} onChange={(e) => setDestino(e.currentTarget.value)}>
            <OpcoesFalantes falantes={outros} />
          </select>
          <button type="button" className="editor-botao" disabled={!destino} onClick={juntar}>
            Juntar
          </button>
        </div>
      )}
      <button
        type="button"
        className="editor-botao"
        disabled={quantas > 0}
        title={quantas > 0 ? 'Só um falante sem falas pode ser removido.' : undefined}
        onClick={() => {
          despachar({ tipo: 'removerFalante', falanteId: falante.id });
          aoFechar();
        }}
      >
        Remover falante
      </button>
      <button type="button" className="editor-botao" onClick={aoFechar}>
        Fechar
      </button>
    </div>
  );
}
