// Valores mostrados no cabeçalho e na tabela de dados do DOCX: ausentes viram "Não informado".

export const NAO_INFORMADO = 'Não informado';

export function valorOuPadrao(texto: string | null | undefined): string {
  const limpo = (texto ?? '').trim();
  return limpo === '' ? NAO_INFORMADO : limpo;
}

const DATA_ISO = /^([0-9]{4})-([0-9]{2})-([0-9]{2})$/;

/** AAAA-MM-DD (o que o formulário grava) vira DD/MM/AAAA; qualquer outra forma passa como está, aparada. */
export function dataBrasileira(texto: string | null | undefined): string {
  const partes = DATA_ISO.exec(texto ?? '');
  if (partes) return `${partes[3]}/${partes[2]}/${partes[1]}`;
  return valorOuPadrao(texto);
}
