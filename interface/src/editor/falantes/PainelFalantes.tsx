// Seção recolhível com um campo de nome por falante.
import { memo } from 'react';
import type { Falante } from '../../comum/tipos';
import type { AcaoEdicao } from '../modelo/acaoEdicao';
import { NomeFalante } from './NomeFalante';

interface Props {
  falantes: readonly Falante[];
  despachar: (acao: AcaoEdicao) => void;
}

export const PainelFalantes = memo(function PainelFalantes({ falantes, despachar }: Props) {
  return (
    <details className="painel-falantes" open>
      <summary>
        Falantes <span className="painel-falantes-total">{falantes.length}</span>
      </summary>
      <p className="painel-falantes-dica">Renomear aqui vale para todas as falas.</p>
      <div className="painel-falantes-lista">
        {falantes.map((f) => (
          <NomeFalante key={f.id} falante={f} despachar={despachar} />
        ))}
      </div>
    </details>
  );
});
