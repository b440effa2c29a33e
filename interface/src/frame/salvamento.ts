// Substituto mínimo da fila de salvamentos e do registro de descargas até o quadro chegar a main.
let cauda: Promise<unknown> = Promise.resolve();
const descargas = new Set<{ descarga: () => Promise<void> }>();

export function enfileirarSalvamento<T>(tarefa: () => Promise<T>): Promise<T> {
  const proxima = cauda.then(tarefa, tarefa);
  cauda = proxima;
  return proxima;
}

export function registrarDescarga(descarga: () => Promise<void>): () => void {
  const registro = { descarga };
  descargas.add(registro);
  return () => {
    descargas.delete(registro);
  };
}

export async function descarregarTudo(): Promise<void> {
  await Promise.all([...descargas].map((r) => r.descarga()));
  await cauda;
}
