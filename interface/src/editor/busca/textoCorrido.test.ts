// Texto corrido: contar num texto só dá o mesmo que contar fala a fala.
import { describe, expect, it } from 'vitest';
import { TextoCorrido } from './textoCorrido';

function falaAFala(textos: readonly string[], agulha: string): [number, number][] {
  const achadas: [number, number][] = [];
  textos.forEach((texto, indice) => {
    let n = 0;
    for (let i = texto.indexOf(agulha); i !== -1; i = texto.indexOf(agulha, i + agulha.length)) n++;
    if (n > 0) achadas.push([indice, n]);
  });
  return achadas;
}

describe('TextoCorrido', () => {
  const textos = ['', 'aaa', 'aa', 'xaa', 'a', '', 'réu réu', 'ar', 'ra', 'a a\na'];
  it.each(['a', 'aa', 'aaa', 'xa', 'ar', 'ra', 'réu', 'u r', 'a\na', 'zz'])('"%s"', (agulha) => {
    const achadas: [number, number][] = [];
    TextoCorrido.de(textos).contar(agulha, (indice, n) => achadas.push([indice, n]));
    expect(achadas).toEqual(falaAFala(textos, agulha));
  });

  it('não aceita a busca vazia nem a que contém o separador', () => {
    expect([TextoCorrido.aceita(''), TextoCorrido.aceita('a\u0000b'), TextoCorrido.aceita('a b')]).toEqual([false, false, true]);
  });
});
