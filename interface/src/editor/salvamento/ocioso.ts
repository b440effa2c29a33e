// Trabalho que pode esperar a página ficar ociosa (sem teclas nem quadros por desenhar).

/**
 * Chama `f` no próximo período ocioso (com a folga que resta nele, em ms), ou na próxima tarefa onde o
 * navegador não avisa desses períodos; devolve quem cancela.
 */
export function quandoOcioso(f: (folga: () => number) => void): () => void {
  if (typeof requestIdleCallback === 'function') {
    const id = requestIdleCallback((prazo) => f(() => prazo.timeRemaining()), { timeout: 1000 });
    return () => cancelIdleCallback(id);
  }
  const id = setTimeout(() => f(() => 0), 0);
  return () => clearTimeout(id);
}
