// O primeiro estado, pedido pelo shell antes de a interface carregar: com ele a primeira pintura já é a tela inicial.
import type { EstadoApp } from '../comum/tipos';

/** Quanto a montagem espera o primeiro estado antes de mostrar a tela de carregamento. */
export const PRAZO_PRIMEIRO_ESTADO_MS = 300;

/**
 * O estado que o shell pediu ao carregar, se chegar em `prazoMs`; senão (ou se falhar, ou se o shell não o
 * pediu) null, e o aplicativo o busca como de costume.
 */
export async function tomarPrimeiroEstado(
  escopo: typeof globalThis = globalThis,
  prazoMs = PRAZO_PRIMEIRO_ESTADO_MS,
): Promise<EstadoApp | null> {
  const pedido = typeof escopo.vbtPrimeiroEstado === 'function' ? escopo.vbtPrimeiroEstado() : null;
  if (!pedido) return null;
  let relogio: ReturnType<typeof setTimeout> | undefined;
  const prazo = new Promise<null>((resolver) => {
    relogio = setTimeout(() => resolver(null), prazoMs);
  });
  try {
    const valor = await Promise.race([pedido, prazo]);
    return typeof valor === 'object' && valor !== null ? valor : null;
  } catch {
    return null;
  } finally {
    clearTimeout(relogio);
  }
}
