// Preferências de audição guardadas entre sessões: velocidade, voltar ao retomar e palavras incertas.
export interface PreferenciasAudicao {
  velocidade: number;
  voltarAoRetomarS: number;
  marcarIncertas: boolean;
  limiarIncerteza: number;
}

export const PADRAO: PreferenciasAudicao = { velocidade: 1, voltarAoRetomarS: 2, marcarIncertas: true, limiarIncerteza: 0.5 };
export const VELOCIDADES = [0.5, 0.75, 1, 1.25, 1.5, 1.75, 2] as const;
const CHAVE = 'verbeta.audicao';

function numeroEntre(valor: unknown, minimo: number, maximo: number, padrao: number): number {
  return typeof valor === 'number' && Number.isFinite(valor) && valor >= minimo && valor <= maximo ? valor : padrao;
}

// Um valor guardado estragado ou de outra versão volta ao padrão campo a campo, sem falhar.
export function lerPreferencias(armazenamento: Pick<Storage, 'getItem'> | null = guardado()): PreferenciasAudicao {
  let bruto: Record<string, unknown> = {};
  try {
    const texto = armazenamento?.getItem(CHAVE);
    const lido: unknown = texto ? JSON.parse(texto) : {};
    if (lido && typeof lido === 'object') bruto = lido as Record<string, unknown>;
  } catch {
    bruto = {};
  }
  const velocidade = VELOCIDADES.includes(bruto.velocidade as (typeof VELOCIDADES)[number]) ? (bruto.velocidade as number) : PADRAO.velocidade;
  return {
    velocidade,
    voltarAoRetomarS: numeroEntre(bruto.voltarAoRetomarS, 0, 5, PADRAO.voltarAoRetomarS),
    marcarIncertas: typeof bruto.marcarIncertas === 'boolean' ? bruto.marcarIncertas : PADRAO.marcarIncertas,
    limiarIncerteza: numeroEntre(bruto.limiarIncerteza, 0, 1, PADRAO.limiarIncerteza),
  };
}

export function gravarPreferencias(p: PreferenciasAudicao, armazenamento: Pick<Storage, 'setItem'> | null = guardado()): void {
  try {
    armazenamento?.setItem(CHAVE, JSON.stringify(p));
  } catch {
    // Sem espaço ou sem armazenamento: a preferência vale só nesta sessão.
  }
}

/** A velocidade seguinte (passo 1) ou anterior (-1) na escala de 0,25. */
export function outraVelocidade(atual: number, passo: 1 | -1): number {
  const i = VELOCIDADES.findIndex((v) => v >= atual);
  const base = i < 0 ? VELOCIDADES.length - 1 : i;
  return VELOCIDADES[Math.min(Math.max(base + passo, 0), VELOCIDADES.length - 1)]!;
}

function guardado(): Storage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}
