// Campo que renomeia um falante em todas as falas ao sair dele ou com Enter.
import { memo, useState } from 'react';
import type { Falante } from '../../comum/tipos';
import type { AcaoEdicao } from '../modelo/acaoEdicao';

interface Props {
  falante: Falante;
  despachar: (acao: AcaoEdicao) => void;
}

export const NomeFalante = memo(function NomeFalante({ falante, despachar }: Props) {
  const [copia, setCopia] = useState(falante.nome);
  // Quando o nome muda por fora (desfazer, refazer), a cópia acompanha.
  const [nomeVisto, setNomeVisto] = useState(falante.nome);
  if (nomeVisto !== falante.nome) {
    setNomeVisto(falante.nome);
    setCopia(falante.nome);
  }

  const confirmar = () => {
    const nome = copia.trim() || falante.nome;
    setCopia(nome);
    despachar({ tipo: 'renomearFalante', falanteId: falante.id, nome });
  };

  return (
    <label className="nome-falante">
      <span>Nome</span>
      <input
        type="text"
        aria-label={`Nome de ${falante.nome}`}
        value={copia}
        onChange={(e) => setCopia(e.currentTarget.value)}
        onBlur={confirmar}
        onKeyDown={(e) => {
          if (e.key !== 'Enter') return;
          e.preventDefault();
          confirmar();
        }}
      />
    </label>
  );
});
