// Falantes em fichas que quebram linha: cor, nome, número de falas, próxima fala e um menu de cada um.
import { memo, useState, type CSSProperties } from 'react';
import type { Falante } from '../../comum/tipos';
import type { AcaoEdicao } from '../modelo/acaoEdicao';
import { formatarNumero } from '../tempo';
import { corFalante } from './cores';
import { MenuFalante } from './MenuFalante';
import { NovoFalante } from './NovoFalante';

interface Props {
  falantes: readonly Falante[];
  contagens: ReadonlyMap<string, number>;
  despachar: (acao: AcaoEdicao) => void;
  irParaProximaDe: (falanteId: string) => void;
}

export const PainelFalantes = memo(function PainelFalantes({ falantes, contagens, despachar, irParaProximaDe }: Props) {
  // O menu aberto (id do falante), o formulário de novo falante, ou nada.
  const [aberto, setAberto] = useState<string | null>(null);
  const alternar = (id: string) => setAberto((atual) => (atual === id ? null : id));
  const doMenu = falantes.find((f) => f.id === aberto);

  return (
    <details className="painel-falantes" open>
      <summary>
        Falantes <span className="painel-falantes-total">{falantes.length}</span>
      </summary>
      <p className="painel-falantes-dica">Renomear aqui vale para todas as falas.</p>
      <ul className="painel-falantes-lista">
        {falantes.map((f, i) => {
          const quantas = contagens.get(f.id) ?? 0;
          return (
            <li key={f.id} className="ficha-falante" style={{ '--vbt-cor-falante': corFalante(i) } as CSSProperties}>
              <span className="ficha-falante-ponto" aria-hidden="true" />
              <button
                type="button"
                className="ficha-falante-nome"
                aria-label={`${f.nome} ${formatarNumero(quantas)} ${quantas === 1 ? 'fala' : 'falas'}`}
                aria-expanded={aberto === f.id}
                onClick={() => alternar(f.id)}
              >
                {f.nome} <span className="ficha-falante-total">{formatarNumero(quantas)}</span>
              </button>
              <button
                type="button"
                className="ficha-falante-proxima"
                aria-label={`Próxima fala de ${f.nome}`}
                title={`Próxima fala de ${f.nome}`}
                disabled={quantas === 0}
                onClick={() => irParaProximaDe(f.id)}
              >
                ›
              </button>
            </li>
          );
        })}
        <li>
          <button type="button" className="ficha-falante-novo" aria-expanded={aberto === NOVO} onClick={() => alternar(NOVO)}>
            + Novo falante
          </button>
        </li>
      </ul>
      {doMenu && (
        <MenuFalante
          key={doMenu.id}
          falante={doMenu}
          falantes={falantes}
          quantas={contagens.get(doMenu.id) ?? 0}
          despachar={despachar}
          aoFechar={() => setAberto(null)}
        />
      )}
      {aberto === NOVO && <NovoFalante despachar={despachar} aoFechar={() => setAberto(null)} />}
    </details>
  );
});

// Nenhum falante tem um id com espaço e parênteses: o estado do formulário não se confunde com um menu.
const NOVO = '(novo falante)';
