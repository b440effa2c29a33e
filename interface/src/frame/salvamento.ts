// Fila única de salvamentos da página e registro das descargas que o fechamento precisa esperar.

export interface FilaSalvamento {
  enfileirarSalvamento<T>(tarefa: () => Promise<T>): Promise<T>;
  registrarDescarga(descarga: () => Promise<void>): () => void;
  descarregarTudo(): Promise<void>;
}

export function criarFilaSalvamento(): FilaSalvamento {
  let cauda: Promise<unknown> = Promise.resolve();
  // Um objeto por registro: a mesma função registrada duas vezes tem dois removedores independentes.
  const descargas = new Set<{ descarga: () => Promise<void> }>();

  return {
    enfileirarSalvamento<T>(tarefa: () => Promise<T>): Promise<T> {
      // A falha da tarefa anterior não trava as seguintes; quem a pediu ainda a recebe.
      const proxima = cauda.then(
        () => tarefa(),
        () => tarefa(),
      );
      cauda = proxima;
      return proxima;
    },
    registrarDescarga(descarga) {
      const registro = { descarga };
      descargas.add(registro);
      return () => {
        descargas.delete(registro);
      };
    },
    async descarregarTudo() {
      await Promise.all([...descargas].map((r) => r.descarga()));
      await cauda;
    },
  };
}

const fila = criarFilaSalvamento();

export const enfileirarSalvamento = fila.enfileirarSalvamento;
export const registrarDescarga = fila.registrarDescarga;
export const descarregarTudo = fila.descarregarTudo;
