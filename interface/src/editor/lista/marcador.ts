// Inserir o marcador "[inaudível]" no cursor, com um espaço de cada lado onde faltar.
export const MARCADOR_INAUDIVEL = '[inaudível]';

// Sem espaço antes depois de espaço ou de abertura; sem espaço depois antes de espaço ou de pontuação que fecha.
const SEM_ESPACO_ANTES = /[\s([{«“"']/u;
const SEM_ESPACO_DEPOIS = /[\s.,;:!?…)\]}»”"']/u;

/** O texto com o marcador no lugar da seleção (ou no cursor) e a posição logo depois dele. */
export function inserirMarcador(texto: string, inicio: number, fim: number = inicio): { texto: string; cursor: number } {
  const antes = texto.slice(0, Math.max(0, Math.min(inicio, texto.length)));
  const depois = texto.slice(Math.max(antes.length, Math.min(fim, texto.length)));
  const espacoAntes = antes !== '' && !SEM_ESPACO_ANTES.test(antes.at(-1)!) ? ' ' : '';
  const espacoDepois = depois !== '' && !SEM_ESPACO_DEPOIS.test(depois[0]!) ? ' ' : '';
  const inserido = `${espacoAntes}${MARCADOR_INAUDIVEL}${espacoDepois}`;
  return { texto: antes + inserido + depois, cursor: antes.length + espacoAntes.length + MARCADOR_INAUDIVEL.length };
}
