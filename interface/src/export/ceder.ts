// Pausa curta que devolve a vez ao navegador entre etapas de um trabalho longo.

/**
 * Usa uma mensagem em vez de setTimeout: temporizadores são atrasados em janelas ocultas ou minimizadas,
 * e uma exportação longa não deve parar por isso.
 */
export function ceder(): Promise<void> {
  if (typeof MessageChannel === 'undefined') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const canal = new MessageChannel();
    canal.port1.onmessage = () => {
      canal.port1.close();
      resolve();
    };
    canal.port2.postMessage(null);
  });
}
