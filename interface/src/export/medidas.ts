// Medidas da página do DOCX em twips (1/20 de ponto), a unidade do WordprocessingML.

/** Centímetros em twips, arredondados ao inteiro mais próximo (metades para cima). */
export function cmParaTwips(cm: number): number {
  return Math.round((cm * 1440) / 2.54);
}

export const PAGINA = { largura: cmParaTwips(21), altura: cmParaTwips(29.7) };
export const MARGENS = {
  superior: cmParaTwips(3),
  inferior: cmParaTwips(2),
  esquerda: cmParaTwips(3),
  direita: cmParaTwips(2),
  cabecalho: cmParaTwips(1),
  rodape: cmParaTwips(1),
};
/** Largura útil do texto, usada para a grade das tabelas. */
export const LARGURA_TEXTO = PAGINA.largura - MARGENS.esquerda - MARGENS.direita;
