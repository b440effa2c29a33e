// Atalhos de teclado do editor e das linhas, como funções puras sobre a tecla pressionada.
export interface Tecla {
  key: string;
  code: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export type ComandoEditor =
  | { tipo: 'ajuda' }
  | { tipo: 'alternar' }
  | { tipo: 'deslocar'; segundos: number }
  | { tipo: 'mover'; passo: number }
  | { tipo: 'estender'; passo: number }
  | { tipo: 'atribuir'; posicao: number }
  | { tipo: 'substituir' }
  | { tipo: 'incerta'; passo: 1 | -1 }
  | { tipo: 'velocidade'; passo: 1 | -1 }
  | { tipo: 'repetir' }
  | { tipo: 'conferirEContinuar' }
  | { tipo: 'buscar' }
  | { tipo: 'desfazer' }
  | { tipo: 'refazer' };

// A primeira regra que casa vale; modificadores que a regra não cita não são examinados.
export function comandoDoEditor(t: Tecla): ComandoEditor | null {
  const letra = t.key.toLowerCase();
  if (t.key === 'F1') return { tipo: 'ajuda' };
  if (t.key === 'F8') return { tipo: 'incerta', passo: t.shiftKey ? -1 : 1 };
  if (t.ctrlKey && !t.altKey && (t.code === 'Period' || t.key === '.')) return { tipo: 'velocidade', passo: 1 };
  if (t.ctrlKey && !t.altKey && (t.code === 'Comma' || t.key === ',')) return { tipo: 'velocidade', passo: -1 };
  if (t.ctrlKey && t.shiftKey && !t.altKey && letra === 'l') return { tipo: 'repetir' };
  if (t.ctrlKey && (t.code === 'Space' || t.key === ' ')) return { tipo: 'alternar' };
  if (t.ctrlKey && t.key === 'ArrowLeft') return { tipo: 'deslocar', segundos: -5 };
  if (t.ctrlKey && t.key === 'ArrowRight') return { tipo: 'deslocar', segundos: 5 };
  // Antes de Alt+↑/↓, que não examinam o Shift.
  if (t.altKey && t.shiftKey && t.key === 'ArrowUp') return { tipo: 'estender', passo: -1 };
  if (t.altKey && t.shiftKey && t.key === 'ArrowDown') return { tipo: 'estender', passo: 1 };
  if (t.altKey && t.key === 'ArrowUp') return { tipo: 'mover', passo: -1 };
  if (t.altKey && t.key === 'ArrowDown') return { tipo: 'mover', passo: 1 };
  if (t.ctrlKey && t.key === 'Enter') return { tipo: 'conferirEContinuar' };
  if (t.ctrlKey && letra === 'f') return { tipo: 'buscar' };
  if (t.ctrlKey && !t.shiftKey && letra === 'h') return { tipo: 'substituir' };
  // Pela tecla física: com Alt, alguns teclados dão outro caractere no lugar do dígito.
  const digito = /^Digit([1-9])$/.exec(t.code)?.[1] ?? (t.code === '' && /^[1-9]$/.test(t.key) ? t.key : undefined);
  if (t.altKey && !t.ctrlKey && digito !== undefined) return { tipo: 'atribuir', posicao: Number(digito) };
  if (t.ctrlKey && letra === 'z') return { tipo: t.shiftKey ? 'refazer' : 'desfazer' };
  if (t.ctrlKey && letra === 'y') return { tipo: 'refazer' };
  return null;
}

export type ComandoLinha = 'dividir' | 'juntar' | 'marcador' | 'proximaLinha' | 'linhaAnterior';

export interface PosicaoFoco {
  primeiraLinha: boolean;
  ultimaLinha: boolean;
  focoNoPrimeiroControle: boolean;
  focoNoUltimoControle: boolean;
}

export function comandoDaLinha(t: Tecla, p: PosicaoFoco): ComandoLinha | null {
  const letra = t.key.toLowerCase();
  if (t.ctrlKey && t.shiftKey && !t.altKey && letra === 'd') return 'dividir';
  if (t.ctrlKey && t.shiftKey && !t.altKey && letra === 'j' && !p.ultimaLinha) return 'juntar';
  if (t.ctrlKey && t.shiftKey && !t.altKey && letra === 'i') return 'marcador';
  if (t.key !== 'Tab' || t.ctrlKey || t.altKey) return null;
  if (!t.shiftKey && p.focoNoUltimoControle && !p.ultimaLinha) return 'proximaLinha';
  if (t.shiftKey && p.focoNoPrimeiroControle && !p.primeiraLinha) return 'linhaAnterior';
  return null;
}

export type ComandoSeletor =
  | { tipo: 'abrir'; onde: 'atual' | 'primeira' | 'ultima' }
  | { tipo: 'passo'; passo: 1 | -1 }
  | { tipo: 'primeira' }
  | { tipo: 'ultima' }
  | { tipo: 'letra'; letra: string }
  | { tipo: 'escolher' }
  | { tipo: 'escolherESair' }
  | { tipo: 'fechar' };

// O seletor de falante de uma linha, fechado ou com a lista aberta. Com Ctrl ou Alt a tecla segue para o editor
// (Alt+↑/↓ movem a seleção, Alt+1…9 dão a fala a um falante); Tab escolhe e deixa o foco seguir.
export function comandoDoSeletor(t: Tecla, aberto: boolean): ComandoSeletor | null {
  if (t.ctrlKey || t.altKey) return null;
  const letra = t.key.length === 1 && t.key !== ' ' ? t.key.toLowerCase() : null;
  if (letra !== null) return { tipo: 'letra', letra };
  if (!aberto) {
    if (t.key === 'ArrowDown' || t.key === 'ArrowUp' || t.key === 'Enter' || t.key === ' ') return { tipo: 'abrir', onde: 'atual' };
    if (t.key === 'Home') return { tipo: 'abrir', onde: 'primeira' };
    if (t.key === 'End') return { tipo: 'abrir', onde: 'ultima' };
    return null;
  }
  switch (t.key) {
    case 'ArrowDown':
      return { tipo: 'passo', passo: 1 };
    case 'ArrowUp':
      return { tipo: 'passo', passo: -1 };
    case 'Home':
    case 'PageUp':
      return { tipo: 'primeira' };
    case 'End':
    case 'PageDown':
      return { tipo: 'ultima' };
    case 'Enter':
    case ' ':
      return { tipo: 'escolher' };
    case 'Tab':
      return { tipo: 'escolherESair' };
    case 'Escape':
      return { tipo: 'fechar' };
    default:
      return null;
  }
}
