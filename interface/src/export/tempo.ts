// Formatos de tempo das exportações: relógio truncado (texto, DOCX) e SRT arredondado ao milissegundo.

function doisDigitos(n: number): string {
  return String(n).padStart(2, '0');
}

/** HH:MM:SS arredondado para baixo; as horas podem passar de dois dígitos. */
export function tempoRelogio(segundos: number): string {
  const total = Math.floor(segundos);
  const horas = Math.floor(total / 3600);
  const minutos = Math.floor(total / 60) % 60;
  return `${doisDigitos(horas)}:${doisDigitos(minutos)}:${doisDigitos(total % 60)}`;
}

/** Milissegundos inteiros mais próximos, metades para cima; as legendas comparam tempos nessa escala. */
export function emMilissegundos(segundos: number): number {
  return Math.round(segundos * 1000);
}

/** HH:MM:SS,mmm: arredonda ao milissegundo antes de separar os segundos (3599,9996 s vira 01:00:00,000). */
export function tempoSrt(segundos: number): string {
  const ms = emMilissegundos(segundos);
  const inteiros = Math.floor(ms / 1000);
  return `${tempoRelogio(inteiros)},${String(ms - inteiros * 1000).padStart(3, '0')}`;
}
