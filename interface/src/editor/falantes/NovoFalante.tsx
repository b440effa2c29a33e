// Formulário curto para acrescentar um falante: nome obrigatório, sigla opcional.
import { useEffect, useRef, useState, type FormEvent } from 'react';
import type { AcaoEdicao } from '../modelo/acaoEdicao';

interface Props {
  despachar: (acao: AcaoEdicao) => void;
  aoFechar: () => void;
}

export function NovoFalante({ despachar, aoFechar }: Props) {
  const [nome, setNome] = useState('');
  const [sigla, setSigla] = useState('');
  const nomeRef = useRef<HTMLInputElement>(null);
  useEffect(() => nomeRef.current?.focus(), []);

  const adicionar = (e: FormEvent) => {
    e.preventDefault();
    if (nome.trim() === '') return nomeRef.current?.focus();
    despachar({ tipo: 'adicionarFalante', falanteId: crypto.randomUUID(), nome, sigla });
    aoFechar();
  };

  return (
    <form className="menu-falante" aria-label="Novo falante" onSubmit={adicionar}>
      <label>
        <span>Nome</span>
        <input ref={nomeRef} type="text" value={nome} required onChange={(e) => setNome(e.currentTarget.value)} />
      </label>
      <label>
        <span>Sigla (opcional)</span>
        <input type="text" size={6} value={sigla} onChange={(e) => setSigla(e.currentTarget.value)} />
      </label>
      <button type="submit" className="editor-botao">
        Adicionar
      </button>
      <button type="button" className="editor-botao" onClick={aoFechar}>
        Cancelar
      </button>
    </form>
  );
}
