// Seção "Seus trabalhos": contagem, "Abrir um .vbt" e a fila com rolagem própria, ou o estado vazio.
import type { TrabalhoLocal } from '../comum/tipos';
import { LinhaTrabalho, type AcoesTrabalho } from './LinhaTrabalho';
import { contagemTrabalhos } from './trabalhos';

export function ListaTrabalhos(props: {
  trabalhos: readonly TrabalhoLocal[];
  acoes: AcoesTrabalho;
  abrirVbt: () => void;
}) {
  const { trabalhos } = props;
  return (
    <>
      <div className="titulo-secao">
        <h2>Seus trabalhos</h2>
        <span className="contagem">{contagemTrabalhos(trabalhos.length)}</span>
        <button type="button" className="botao-texto fim" onClick={props.abrirVbt}>
          Abrir um .vbt
        </button>
      </div>
      <section className="painel fila-trabalhos" aria-label="Fila de trabalhos">
        {trabalhos.length === 0 ? (
          <div className="fila-vazia">
            <h3>A primeira transcrição começa com um arquivo</h3>
            <p>Importe uma gravação e acompanhe o preparo e a transcrição por aqui.</p>
          </div>
        ) : (
          <ul>
            {trabalhos.map((t) => (
              <LinhaTrabalho key={t.id} trabalho={t} acoes={props.acoes} />
            ))}
          </ul>
        )}
      </section>
    </>
  );
}
