// Igualdade estrutural de valores JSON; a identidade encurta o caminho nas partes compartilhadas.
export function igualEstrutural(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a) && Array.isArray(b)) {
    return a.length === b.length && a.every((valor, i) => igualEstrutural(valor, b[i]));
  }
  const ra = a as Record<string, unknown>;
  const rb = b as Record<string, unknown>;
  const chaves = Object.keys(ra);
  if (chaves.length !== Object.keys(rb).length) return false;
  return chaves.every((chave) => Object.hasOwn(rb, chave) && igualEstrutural(ra[chave], rb[chave]));
}
