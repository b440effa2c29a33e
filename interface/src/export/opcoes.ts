// Opções das exportações; a interface não passa nenhuma, então vale o padrão de cada uma.

export interface OpcoesExportacao {
  /** Exporta só as falas marcadas como conferidas. */
  somenteConferidas?: boolean;
  /** Prefixo "[HH:MM:SS] " em cada fala do texto e do DOCX; só um false explícito o desliga. */
  incluirTempos?: boolean;
}

export function comTempos(opcoes: OpcoesExportacao | undefined): boolean {
  return opcoes?.incluirTempos !== false;
}
