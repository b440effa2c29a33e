// Barra lateral: marca, navegação entre as telas e a lembrança de que os documentos ficam no computador.
import logoClaro from './logo-claro.svg';
import logoEscuro from './logo-escuro.svg';
import { ordemTelas, simbolosTela, titulosTela, type Tela } from './telas';

export function BarraLateral(props: { tela: Tela; navegar: (tela: Tela) => void }) {
  return (
    <aside className="barra-lateral">
      <div className="marca">
        <picture>
          <source srcSet={logoEscuro} media="(prefers-color-scheme: dark)" />
          <img src={logoClaro} alt="Verbeta" width={440} height={96} />
        </picture>
        <p>Voz em documento</p>
      </div>
      <nav className="navegacao" aria-label="Navegação principal">
        <ul>
          {ordemTelas.map((tela) => (
            <li key={tela}>
              <button
                type="button"
                aria-current={tela === props.tela ? 'page' : undefined}
                onClick={() => props.navegar(tela)}
              >
                <span className="simbolo" aria-hidden="true">
                  {simbolosTela[tela]}
                </span>
                {titulosTela[tela]}
              </button>
            </li>
          ))}
        </ul>
      </nav>
      <p className="rodape-barra">
        <span className="ponto" aria-hidden="true" />
        Documentos no seu computador
      </p>
    </aside>
  );
}
