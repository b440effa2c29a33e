// As quatro telas do quadro, na ordem da navegação, com símbolo, título e descrição.

export type Tela = 'inicio' | 'novo' | 'documento' | 'configuracoes';

export const ordemTelas: readonly Tela[] = ['inicio', 'novo', 'documento', 'configuracoes'];

export const simbolosTela: Readonly<Record<Tela, string>> = {
  inicio: '⌂',
  novo: '+',
  documento: '▤',
  configuracoes: '⚙',
};

export const titulosTela: Readonly<Record<Tela, string>> = {
  inicio: 'Início',
  novo: 'Novo trabalho',
  documento: 'Documento',
  configuracoes: 'Configurações',
};

export const descricoesTela: Readonly<Record<Tela, string>> = {
  inicio: 'Da gravação ao texto, com cada voz identificada.',
  novo: 'Prepare os dados que vão acompanhar sua transcrição.',
  documento: 'Confira as falas e ouça a gravação original.',
  configuracoes: 'Organize os documentos salvos neste computador.',
};
