// Sinal de tela pronta: depois de pintado o primeiro quadro com o estado, marca o desempenho e avisa o núcleo.
import type { Ponte } from './ponte';

export const MARCA_PRONTO = 'verbeta:pronto';

function jaMarcado(): boolean {
  return performance.getEntriesByName(MARCA_PRONTO, 'mark').length > 0;
}

/** Uma vez por carga da página; dois quadros de animação garantem que o estado já foi pintado. */
export function sinalizarPronto(ponte: Pick<Ponte, 'pronta'>): void {
  if (jaMarcado()) return;
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      if (jaMarcado()) return;
      performance.mark(MARCA_PRONTO);
      void ponte.pronta();
    }),
  );
}
