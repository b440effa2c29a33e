// Auditoria de acessibilidade com o axe-core (WCAG 2.1 AA) na página aberta: só os achados sérios e críticos.
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';

const FONTE_AXE = fileURLToPath(new URL('../../../interface/node_modules/axe-core/axe.min.js', import.meta.url));
let fonte: string | null = null;

interface Achado {
  id: string;
  impact?: string | null;
  nodes: { target: unknown[] }[];
}

// Um texto por regra violada: "regra: alvo, alvo". Vazio quando nada sério foi achado.
export async function achadosSerios(pagina: Page): Promise<string[]> {
  fonte ??= await readFile(FONTE_AXE, 'utf8');
  // A página permite eval (o Vite precisa), e o axe se instala na janela ao ser avaliado.
  await pagina.evaluate((codigo) => {
    if (!('axe' in window)) (0, eval)(codigo);
  }, fonte);
  const violacoes = await pagina.evaluate(async () => {
    const axe = (window as unknown as { axe: { run(alvo: Document, opcoes: object): Promise<{ violations: Achado[] }> } }).axe;
    const resultado = await axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
      // O rótulo falado deve conter o texto visível (controle por voz); a regra vem desligada por padrão.
      rules: { 'label-content-name-mismatch': { enabled: true } },
    });
    return resultado.violations;
  });
  return (violacoes as Achado[])
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

// Audita a tela no tema claro e no escuro; devolve os achados com o tema na frente.
export async function auditarTemas(pagina: Page, tela: string): Promise<string[]> {
  const achados: string[] = [];
  // Sem transições: logo depois da troca de tema as cores ainda estariam a meio caminho.
  await pagina.addStyleTag({ content: '*, *::before, *::after { transition: none !important; animation: none !important; }' });
  for (const tema of ['light', 'dark'] as const) {
    await pagina.emulateMedia({ colorScheme: tema });
    for (const a of await achadosSerios(pagina)) achados.push(`${tela} (${tema}) ${a}`);
  }
  await pagina.emulateMedia({ colorScheme: 'light' });
  return achados;
}
