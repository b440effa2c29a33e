// A faixa de ondas ligada ao relógio da reprodução: só ela acompanha o cursor de quadro em quadro.
import type { ComponentProps } from 'react';
import { FaixaOndas } from './FaixaOndas';
import { usePosicao, type RelogioReproducao } from './relogioReproducao';

type Props = Omit<ComponentProps<typeof FaixaOndas>, 'tempoAtual'> & { relogio: RelogioReproducao };

export function FaixaNoRelogio({ relogio, ...props }: Props) {
  return <FaixaOndas {...props} tempoAtual={usePosicao(relogio)} />;
}
