// Configuração das medições de desempenho no Chromium: imprimem números, nada é verificado contra limites.
//
// Rodar com testes/e2e/medir_editor.sh (que aponta os builds); não faz parte do CTest.
import base from './vitest.config';

export default {
  ...base,
  test: {
    ...base.test,
    include: ['desempenho/**/*.medir.ts'],
    testTimeout: 900_000,
    hookTimeout: 300_000,
  },
};
