// Registro, dentro da página, de cada texto que um elemento mostra, mesmo os que passam rápido demais.
import type { Page } from 'playwright-core';

export interface TextosVistos {
  // Os textos na ordem em que apareceram, sem repetir o anterior.
  ler(): Promise<string[]>;
}

let proximo = 0;

export async function observarTextos(pagina: Page, seletor: string): Promise<TextosVistos> {
  const chave = `__vbtTextos${proximo++}`;
  await pagina.evaluate(
    ([seletorCss, nome]) => {
      const vistos: string[] = [];
      (window as unknown as Record<string, string[]>)[nome] = vistos;
      const anotar = () => {
        for (const elemento of document.querySelectorAll<HTMLElement>(seletorCss)) {
          const texto = elemento.innerText.trim();
          if (texto && vistos.at(-1) !== texto) vistos.push(texto);
        }
      };
      anotar();
      new MutationObserver(anotar).observe(document.body, { subtree: true, childList: true, characterData: true });
    },
    [seletor, chave] as const,
  );
  return {
    ler: () => pagina.evaluate((nome) => (window as unknown as Record<string, string[]>)[nome] ?? [], chave),
  };
}
