// Trabalho que espera o próximo quadro ser pintado: o que a tecla mostra chega à tela antes dele.

/** Chama `f` logo depois da próxima pintura (um quadro e a tarefa seguinte); devolve quem cancela. */
export function depoisDaPintura(f: () => void): () => void {
  let espera: ReturnType<typeof setTimeout> | undefined;
  const quadro = requestAnimationFrame(() => (espera = setTimeout(f, 0)));
  return () => {
    cancelAnimationFrame(quadro);
    clearTimeout(espera);
  };
}
