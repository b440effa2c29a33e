#!/usr/bin/env bash
# Roda a suíte de ponta a ponta (Vitest + playwright-core + Chromium do Debian) sobre um build pronto.
#
# Uso: testes/e2e/rodar.sh [pasta-do-build]   (padrão: build/; registrado no CTest com o rótulo e2e)
# Sai com 77 (pulado no CTest) só quando o Chromium falta; build incompleto é falha.
set -euo pipefail
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(realpath -m "${1:-$raiz/build}")"

if [ ! -x /usr/bin/chromium ]; then
  echo "e2e: pulado: o Chromium não está instalado (/usr/bin/chromium; scripts/instalar o instala)."
  exit 77
fi
for programa in verbeta-dev servico-referencia motor-substituto; do
  if [ ! -x "$build/$programa" ]; then
    echo "e2e: falta $build/$programa; rode scripts/compilar antes." >&2
    exit 1
  fi
done
if [ ! -d "$raiz/interface/node_modules/playwright-core" ]; then
  echo "e2e: falta o playwright-core; rode scripts/instalar." >&2
  exit 1
fi

cd "$raiz/interface"
VBT_BUILD="$build" exec npx vitest run --config ../testes/e2e/vitest.config.ts
