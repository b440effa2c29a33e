// Falante de uma fala: um combobox só de escolha (botão com o nome e lista dos falantes aberta sob ele). Feito na
// página, e não com o <select> nativo, que custava sozinho quase metade da montagem de uma linha.
import { memo, useId, useRef, useState, type CSSProperties, type KeyboardEvent } from 'react';
import type { Falante } from '../../comum/tipos';
import { corFalante } from '../falantes/cores';
import { comandoDoSeletor } from '../teclas';

interface Opcao {
  id: string;
  nome: string;
  /** Posição na lista de falantes, que dá a cor; −1 para o falante não identificado. */
  posicao: number;
}

// Os falantes do documento na ordem dele; um identificador sem falante vem antes, com o nome dado.
export function opcoesDoSeletor(falanteId: string, falantes: readonly Falante[], desconhecido: string): Opcao[] {
  const opcoes = falantes.map((f, posicao) => ({ id: f.id, nome: f.nome, posicao }));
  return falantes.some((f) => f.id === falanteId) ? opcoes : [{ id: falanteId, nome: desconhecido, posicao: -1 }, ...opcoes];
}

// A próxima opção cujo nome começa pela letra, depois da ativa e dando a volta; −1 se nenhuma.
function porLetra(opcoes: readonly Opcao[], ativa: number, letra: string): number {
  for (let k = 1; k <= opcoes.length; k++) {
    const i = (ativa + k) % opcoes.length;
    if (opcoes[i]!.nome.toLocaleLowerCase('pt-BR').startsWith(letra)) return i;
  }
  return -1;
}

const ALTURA_OPCAO_PX = 30;

interface Props {
  /** Nome falado do controle ("Falante da fala 3"). */
  rotulo: string;
  falanteId: string;
  /** Nome mostrado: o do falante, ou o de falante não identificado. */
  nome: string;
  falantes: readonly Falante[];
  desconhecido: string;
  desabilitado: boolean;
  escolher: (falanteId: string) => void;
}

export const SeletorFalante = memo(function SeletorFalante(props: Props) {
  const { rotulo, falanteId, nome, falantes, desconhecido, desabilitado, escolher } = props;
  const [aberto, setAberto] = useState(false);
  const [ativa, setAtiva] = useState(0);
  const [acima, setAcima] = useState(false);
  const botaoRef = useRef<HTMLButtonElement>(null);
  const idLista = useId();
  // As opções só existem com a lista aberta (ou para a tecla que a abre): fechado, o seletor é um botão.
  const listar = () => opcoesDoSeletor(falanteId, falantes, desconhecido);
  const posicaoAtual = (todas: readonly Opcao[]) => Math.max(0, todas.findIndex((o) => o.id === falanteId));
  const opcoes = aberto ? listar() : [];

  const abrir = (onde: 'atual' | 'primeira' | 'ultima' | number) => {
    const todas = listar();
    setAtiva(onde === 'atual' ? posicaoAtual(todas) : onde === 'primeira' ? 0 : onde === 'ultima' ? todas.length - 1 : onde);
    // Abre para cima quando falta espaço na lista de falas abaixo do botão e sobra acima.
    const botao = botaoRef.current?.getBoundingClientRect();
    const area = botaoRef.current?.closest('.lista-falas')?.getBoundingClientRect();
    const altura = Math.min(todas.length, 8) * ALTURA_OPCAO_PX + 8;
    setAcima(botao !== undefined && area !== undefined && area.bottom - botao.bottom < altura && botao.top - area.top > area.bottom - botao.bottom);
    setAberto(true);
  };
  const escolherOpcao = (k: number) => {
    setAberto(false);
    const opcao = opcoes[k];
    if (opcao && opcao.id !== falanteId) escolher(opcao.id);
  };

  const aoTeclar = (e: KeyboardEvent<HTMLButtonElement>) => {
    const comando = comandoDoSeletor(e, aberto);
    if (comando === null) return;
    if (comando.tipo === 'escolherESair') return escolherOpcao(ativa);
    e.preventDefault();
    e.stopPropagation();
    switch (comando.tipo) {
      case 'abrir':
        return abrir(comando.onde);
      case 'passo':
        return setAtiva((k) => Math.min(opcoes.length - 1, Math.max(0, k + comando.passo)));
      case 'primeira':
        return setAtiva(0);
      case 'ultima':
        return setAtiva(opcoes.length - 1);
      case 'letra': {
        const todas = aberto ? opcoes : listar();
        const inicio = aberto ? ativa : posicaoAtual(todas);
        const achada = porLetra(todas, inicio, comando.letra);
        if (achada < 0) return;
        return aberto ? setAtiva(achada) : abrir(achada);
      }
      case 'escolher':
        return escolherOpcao(ativa);
      case 'fechar':
        return setAberto(false);
      default: {
        const nunca: never = comando;
        return nunca;
      }
    }
  };

  return (
    <span className="seletor-falante">
      <button
        ref={botaoRef}
        type="button"
        role="combobox"
        className="linha-falante"
        aria-label={rotulo}
        aria-haspopup="listbox"
        aria-expanded={aberto}
        aria-controls={aberto ? idLista : undefined}
        aria-activedescendant={aberto ? `${idLista}-${ativa}` : undefined}
        disabled={desabilitado}
        onClick={() => (aberto ? setAberto(false) : abrir('atual'))}
        onKeyDown={aoTeclar}
        onBlur={() => setAberto(false)}
      >
        {nome}
      </button>
      {aberto && (
        <ul id={idLista} role="listbox" aria-label={rotulo} className={`seletor-falante-lista${acima ? ' seletor-falante-lista--acima' : ''}`}>
          {opcoes.map((o, k) => (
            <li
              key={o.id}
              id={`${idLista}-${k}`}
              role="option"
              aria-selected={o.id === falanteId}
              className={k === ativa ? 'seletor-falante-opcao seletor-falante-opcao--ativa' : 'seletor-falante-opcao'}
              style={{ '--vbt-cor-falante': corFalante(o.posicao) } as CSSProperties}
              // O foco fica no botão: a lista é só apontada por ele.
              onMouseDown={(e) => e.preventDefault()}
              onMouseEnter={() => setAtiva(k)}
              onClick={() => escolherOpcao(k)}
            >
              <span className="linha-ponto" aria-hidden="true" />
              {o.nome}
            </li>
          ))}
        </ul>
      )}
    </span>
  );
});
