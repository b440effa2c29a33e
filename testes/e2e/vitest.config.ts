// Configuração da suíte de ponta a ponta: Vitest (ambiente node) dirige o Chromium do Debian pelo playwright-core.
//
// Executor: Vitest com esta configuração própria, separada da dos testes da interface. O executor de
// testes do Playwright não serve aqui (ele exige baixar o navegador dele). Rodar, de dentro de interface/:
//   npx vitest run --config ../testes/e2e/vitest.config.ts
// ou `ctest --test-dir build -L e2e` depois de scripts/compilar (testes/e2e/rodar.sh, que pula sem Chromium).
// Cada arquivo *.test.ts sobe o próprio ambiente (suporte/ambiente.ts); os arquivos rodam um de cada vez
// porque cada um já ocupa os dois núcleos da máquina com o navegador, o aplicativo e o serviço.
// VBT_BUILD aponta a pasta do build (padrão: build/ na raiz do repositório).
import { fileURLToPath } from 'node:url';
import type { UserConfig } from 'vitest/config';

const aqui = fileURLToPath(new URL('.', import.meta.url));
// Os pacotes moram em interface/node_modules; estes arquivos ficam fora daquele projeto.
const pacotes = fileURLToPath(new URL('../../interface/node_modules/', import.meta.url));

export default {
  root: aqui,
  // O cache do Vite e do Vitest fica com os pacotes, não dentro de testes/.
  cacheDir: `${pacotes}.vite/e2e`,
  resolve: {
    alias: [
      { find: /^playwright-core$/, replacement: `${pacotes}playwright-core/index.mjs` },
      { find: /^fflate$/, replacement: `${pacotes}fflate/esm/index.mjs` },
      { find: /^vitest$/, replacement: `${pacotes}vitest/dist/index.js` },
    ],
  },
  test: {
    environment: 'node',
    include: ['**/*.test.ts'],
    pool: 'forks',
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 90_000,
    teardownTimeout: 30_000,
  },
} satisfies UserConfig;
