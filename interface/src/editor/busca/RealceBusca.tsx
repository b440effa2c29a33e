// Faixa acima da caixa de texto que marca cada ocorrência da busca no texto da fala.
import { memo } from 'react';
import { trechosMarcados } from './busca';

export const RealceBusca = memo(function RealceBusca({ texto, busca }: { texto: string; busca: string }) {
  return (
    <div className="realce-busca" aria-hidden="true">
      {trechosMarcados(texto, busca).map((trecho, i) =>
        trecho.marcado ? <mark key={i}>{trecho.texto}</mark> : <span key={i}>{trecho.texto}</span>,
      )}
    </div>
  );
});
