// Formatos mostrados: relógio HH:MM:SS (arredondado para baixo) e números com o separador de milhares do pt-BR.
function doisDigitos(valor: number): string {
  return String(valor).padStart(2, '0');
}

export function formatarTempo(segundos: number): string {
  const total = Number.isFinite(segundos) && segundos > 0 ? Math.floor(segundos) : 0;
  const horas = Math.floor(total / 3600);
  const minutos = Math.floor(total / 60) % 60;
  return `${doisDigitos(horas)}:${doisDigitos(minutos)}:${doisDigitos(total % 60)}`;
}

// Criado no primeiro uso: montar o formato carrega os dados do idioma, e a tela inicial quase nunca precisa dele.
let inteiros: Intl.NumberFormat | null = null;

export function formatarNumero(valor: number): string {
  inteiros ??= new Intl.NumberFormat('pt-BR', { maximumFractionDigits: 0 });
  return inteiros.format(valor);
}
