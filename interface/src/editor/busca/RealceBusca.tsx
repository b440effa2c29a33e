// Faixa acima da caixa de texto que marca cada ocorrência da busca no texto da fala.
import { memo } from 'react';
import { trechosMarcados } from './busca';
import type { OpcoesBusca } from './localizar';

interface Props {
  texto: string;
  busca: string;
  opcoes: OpcoesBusca;
}

export const RealceBusca = memo(function RealceBusca({ texto, busca, opcoes }: Props) {
  return (
    <div className="realce-busca" aria-hidden="true">
      {trechosMarcados(texto, busca, opcoes).map((trecho, i) =>
        trecho.marcado ? <mark key={i}>{trecho.texto}</mark> : <span key={i}>{trecho.texto}</span>,
      )}
    </div>
  );
});
