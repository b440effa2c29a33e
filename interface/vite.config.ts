// Build and test settings of the web interface: one page, assets inlined in dist/, tests beside the code.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  base: './',
  // O código usa a API do React; quem a executa é a camada compatível do Preact, com um décimo do tamanho: o script
  // inicial cai de 248 KB para 45 KB e a janela fica pronta antes. Os testes rodam sobre a mesma camada.
  resolve: {
    alias: [
      { find: /^react-dom\/client$/, replacement: 'preact/compat/client' },
      { find: /^react\/jsx(-dev)?-runtime$/, replacement: 'preact/compat/jsx-runtime' },
      { find: /^react-dom\/test-utils$/, replacement: 'preact/test-utils' },
      { find: /^react(-dom)?$/, replacement: 'preact/compat' },
      // A versão em módulos da biblioteca de testes, para que os nomes acima valham também dentro dela.
      { find: /^@testing-library\/react$/, replacement: '@testing-library/react/dist/@testing-library/react.esm.js' },
    ],
  },
  // Só ASCII na saída: com um caractere além do Latin-1 o motor guarda e lê o script inteiro em 16 bits.
  esbuild: { jsx: 'automatic', charset: 'ascii' },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    target: 'es2022',
  },
  // Os testes leem o runtime do shell, que mora fora do projeto da interface.
  server: { fs: { allow: ['.', '../shell/recursos'] } },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx'],
    server: { deps: { inline: [/@testing-library\/react/] } },
  },
});
