#!/usr/bin/env bash
# Mede o editor no Chromium com um documento de 20.000 falas e imprime uma tabela, lado a lado, por build.
#
# Uso: testes/e2e/medir_editor.sh [pasta-do-build-antes] [pasta-do-build]   (padrão: só build/)
# Com duas pastas, mede as duas na mesma execução (a máquina é barulhenta): a primeira coluna é "antes".
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
if [ $# -ge 2 ]; then
  builds="$(realpath -m "$1"):$(realpath -m "$2")"
else
  builds="$(realpath -m "${1:-$raiz/build}")"
fi
if [ ! -x /usr/bin/chromium ]; then
  echo "medir_editor: o Chromium não está instalado (/usr/bin/chromium; scripts/instalar o instala)." >&2
  exit 1
fi
cd "$raiz/interface"
VBT_BUILDS="$builds" exec npx vitest run --config ../testes/e2e/vitest.desempenho.config.ts
