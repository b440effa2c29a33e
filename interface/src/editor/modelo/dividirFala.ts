// Divide uma fala no cursor, repartindo o tempo pelas palavras quando elas batem com o texto.
import type { Palavra, Segmento } from '../../comum/tipos';

interface Token {
  texto: string;
  inicio: number;
}

// \s e \S do JavaScript cobrem exatamente os espaços e quebras de linha do Unicode, como trim().
function tokenizar(texto: string): Token[] {
  const tokens: Token[] = [];
  for (const m of texto.matchAll(/\S+/g)) tokens.push({ texto: m[0], inicio: m.index });
  return tokens;
}

function palavrasUsaveis(palavras: Palavra[] | undefined, tokens: Token[]): palavras is Palavra[] {
  if (!Array.isArray(palavras) || palavras.length === 0 || palavras.length !== tokens.length) return false;
  return tokens.every((token, i) => token.texto === palavras[i]?.t);
}

// NaN cai no início: o tempo de corte nunca sai do intervalo da própria fala.
function limitar(t: number, inicio: number, fim: number): number {
  if (!(t >= inicio)) return inicio;
  return t > fim ? fim : t;
}

export function dividirFala(fala: Segmento, cursor: number, novoId: string): [Segmento, Segmento] | null {
  const texto = fala.texto;
  if (!Number.isInteger(cursor) || cursor <= 0 || cursor >= texto.length) return null;
  const primeiroTexto = texto.slice(0, cursor).trimEnd();
  const segundoTexto = texto.slice(cursor).trimStart();
  if (primeiroTexto === '' || segundoTexto === '') return null;

  let t = fala.inicio + ((fala.fim - fala.inicio) * cursor) / texto.length;
  const tokens = tokenizar(texto);
  const usaveis = palavrasUsaveis(fala.palavras, tokens);
  const primeiras: Palavra[] = [];
  const segundas: Palavra[] = [];
  if (usaveis) {
    const palavras = fala.palavras as Palavra[];
    let cortou = false;
    tokens.forEach((token, i) => {
      const palavra = palavras[i] as Palavra;
      const fimToken = token.inicio + token.texto.length;
      if (fimToken <= cursor) primeiras.push(palavra);
      else if (token.inicio >= cursor) segundas.push(palavra);
      else {
        const corte = cursor - token.inicio;
        t = palavra.inicio + ((palavra.fim - palavra.inicio) * corte) / palavra.t.length;
        primeiras.push({ ...palavra, t: palavra.t.slice(0, corte), fim: t });
        segundas.push({ ...palavra, t: palavra.t.slice(corte), inicio: t });
        cortou = true;
      }
    });
    const proxima = segundas[0];
    if (!cortou && proxima) t = proxima.inicio;
  }
  t = limitar(t, fala.inicio, fala.fim);

  const { palavras: _descartadas, ...base } = fala;
  const primeira: Segmento = { ...base, texto: primeiroTexto, fim: t, conferido: false };
  const segunda: Segmento = { ...base, id: novoId, texto: segundoTexto, inicio: t, conferido: false };
  if (usaveis) {
    primeira.palavras = primeiras;
    segunda.palavras = segundas;
  }
  return [primeira, segunda];
}
