// Build and test settings of the web interface: one page, assets inlined in dist/, tests beside the code.
import { defineConfig } from 'vitest/config';

export default defineConfig({
  base: './',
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
  },
});
