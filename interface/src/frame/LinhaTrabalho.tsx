// Uma linha da fila: título, status, progresso, mensagem, selo ou "Abrir documento" e as ações do estado.
import { memo, useId } from 'react';
import type { TrabalhoLocal } from '../comum/tipos';
import { estaAtivo, linhaStatus, podeRepetir, seloDoTrabalho } from './trabalhos';

export interface AcoesTrabalho {
  abrir(documentoId: string): void;
  cancelar(id: string): void;
  repetir(id: string): void;
}

function LinhaTrabalhoBase(props: { trabalho: TrabalhoLocal; acoes: AcoesTrabalho }) {
  const { trabalho: t, acoes } = props;
  const idTitulo = useId();
  const ativo = estaAtivo(t.estado);
  const selo = seloDoTrabalho(t);
  return (
    <li className="linha-trabalho">
      <span className="simbolo-trabalho" aria-hidden="true">
        ▤
      </span>
      <div className="texto-trabalho">
        <strong id={idTitulo} className="titulo-trabalho">
          {t.titulo}
        </strong>
        <span className="status-trabalho">{linhaStatus(t)}</span>
        {ativo && (
          <progress className="barra-progresso" value={t.progresso} max={1} aria-label={`Progresso de ${t.titulo}`} />
        )}
        {t.mensagem && (
          <span className={t.estado === 'erro' ? 'mensagem-trabalho erro' : 'mensagem-trabalho aviso'}>
            {t.mensagem}
          </span>
        )}
      </div>
      {t.documentoId ? (
        <button
          type="button"
          className="botao-secundario"
          aria-describedby={idTitulo}
          onClick={() => acoes.abrir(t.documentoId ?? '')}
        >
          Abrir documento
        </button>
      ) : (
        selo && <span className={`selo ${selo.tipo}`}>{selo.texto}</span>
      )}
      {ativo && (
        <button type="button" className="botao-texto" aria-describedby={idTitulo} onClick={() => acoes.cancelar(t.id)}>
          Cancelar
        </button>
      )}
      {podeRepetir(t) && (
        <button
          type="button"
          className="botao-secundario"
          aria-describedby={idTitulo}
          onClick={() => acoes.repetir(t.id)}
        >
          Tentar novamente
        </button>
      )}
    </li>
  );
}

function mesmoTrabalho(a: TrabalhoLocal, b: TrabalhoLocal): boolean {
  return (
    a.id === b.id &&
    a.titulo === b.titulo &&
    a.estado === b.estado &&
    a.progresso === b.progresso &&
    a.estimativaS === b.estimativaS &&
    a.documentoId === b.documentoId &&
    a.mensagem === b.mensagem
  );
}

// Cada estado empurrado traz objetos novos: compara os campos para redesenhar só a linha que mudou.
export const LinhaTrabalho = memo(
  LinhaTrabalhoBase,
  (antes, depois) => antes.acoes === depois.acoes && mesmoTrabalho(antes.trabalho, depois.trabalho),
);
