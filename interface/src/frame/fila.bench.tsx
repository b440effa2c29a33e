// Medida da fila com milhares de trabalhos: primeira pintura e um estado empurrado que muda uma só linha.
// Rodar: npx vitest bench --run src/frame/fila.bench.tsx
import { act, cleanup, render } from '@testing-library/react';
import { bench, describe } from 'vitest';
import type { TrabalhoLocal } from '../comum/tipos';
import type { AcoesTrabalho } from './LinhaTrabalho';
import { ListaTrabalhos } from './ListaTrabalhos';

const N = 5000;
const acoes: AcoesTrabalho = { abrir: () => undefined, cancelar: () => undefined, repetir: () => undefined };

function trabalhos(progressoDoPrimeiro: number): TrabalhoLocal[] {
  // Objetos novos a cada vez, como chegam de um estado empurrado.
  return Array.from({ length: N }, (_, i) => ({
    id: `t${i}`,
    titulo: `Audiência ${i}`,
    estado: i % 3 === 0 ? 'pronto' : 'processando',
    progresso: i === 0 ? progressoDoPrimeiro : 0.5,
    estimativaS: 120,
    ...(i % 3 === 0 ? { documentoId: `d${i}` } : {}),
  }));
}

describe(`fila com ${N} trabalhos`, () => {
  bench(
    'primeira pintura',
    () => {
      render(<ListaTrabalhos trabalhos={trabalhos(0)} acoes={acoes} abrirVbt={() => undefined} />);
      cleanup();
    },
    { iterations: 5 },
  );

  let passo = 0;
  let renovar: ((t: TrabalhoLocal[]) => void) | undefined;
  bench(
    'estado empurrado com uma linha mudada',
    () => {
      passo += 1;
      const lista = trabalhos(passo / 1000);
      act(() => renovar?.(lista));
    },
    {
      iterations: 20,
      setup: () => {
        const { rerender } = render(<ListaTrabalhos trabalhos={trabalhos(0)} acoes={acoes} abrirVbt={() => undefined} />);
        renovar = (t) => rerender(<ListaTrabalhos trabalhos={t} acoes={acoes} abrirVbt={() => undefined} />);
      },
      teardown: () => cleanup(),
    },
  );
});
