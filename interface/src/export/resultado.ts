// Resultado das etapas da exportação: o valor produzido ou a mensagem que o usuário verá.

export type Resultado<T> = { ok: true; valor: T } | { ok: false; mensagem: string };

export function sucesso<T>(valor: T): Resultado<T> {
  return { ok: true, valor };
}

export function falha<T>(mensagem: string): Resultado<T> {
  return { ok: false, mensagem };
}
