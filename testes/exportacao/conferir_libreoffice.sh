#!/usr/bin/env bash
# Converte um DOCX jurídico e um acadêmico para PDF com o LibreOffice e guarda as páginas em PNG para conferência.
#
# Uso: testes/exportacao/conferir_libreoffice.sh [pasta-de-saida]   (padrão: build/exportacao-libreoffice)
# Precisa de: node e as dependências de interface/ já instaladas (npm install), soffice
# (libreoffice-writer), pdftoppm e pdftotext (poppler-utils); fontes métricas como fonts-liberation.
# Não instala nada. Falha se faltar ferramenta, se a conversão falhar ou se o PDF não tiver o conteúdo esperado.
set -euo pipefail

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
saida="$(realpath -m "${1:-$raiz/build/exportacao-libreoffice}")"

falhar() {
  echo "conferir_libreoffice: $*" >&2
  exit 1
}

for programa in node npx soffice pdftoppm pdftotext; do
  command -v "$programa" >/dev/null || falhar "programa ausente: $programa"
done
[ -d "$raiz/interface/node_modules/docx" ] || falhar "dependências da interface ausentes (rode npm install em interface/)"

rm -rf "$saida"
mkdir -p "$saida"
# Perfil próprio: outro LibreOffice aberto com o perfil padrão faria a conversão ser entregue a ele.
perfil="$(mktemp -d)"
trap 'rm -rf "$perfil"' EXIT

(cd "$raiz/interface" && npx vite-node ../testes/exportacao/gerar_amostras.ts "$saida") >/dev/null \
  || falhar "não foi possível gerar os DOCX de exemplo"

for modelo in juridico academico; do
  docx="$saida/$modelo.docx"
  pdf="$saida/$modelo.pdf"
  HOME="$perfil" timeout 300 soffice --headless --norestore "-env:UserInstallation=file://$perfil/lo" \
    --convert-to pdf --outdir "$saida" "$docx" >"$saida/$modelo.soffice.log" 2>&1 \
    || falhar "o LibreOffice falhou ao converter $modelo.docx (veja $saida/$modelo.soffice.log)"
  [ -s "$pdf" ] || falhar "o LibreOffice não produziu $modelo.pdf (veja $saida/$modelo.soffice.log)"

  pdftotext -layout "$pdf" "$saida/$modelo.txt" || falhar "PDF ilegível: $pdf"
  case "$modelo" in
    juridico) titulo="TERMO DE DEGRAVAÇÃO" ;;
    academico) titulo="TRANSCRIÇÃO DE ENTREVISTA" ;;
  esac
  grep -q "$titulo" "$saida/$modelo.txt" || falhar "$modelo.pdf sem o título \"$titulo\""
  # Os campos de página precisam ter sido calculados ao abrir: "página 1 de N" com N > 1.
  grep -Eq "página 1 de [2-9]" "$saida/$modelo.txt" || falhar "$modelo.pdf sem a numeração \"página 1 de N\""

  pdftoppm -png -r 70 "$pdf" "$saida/$modelo-pagina" || falhar "não foi possível gerar as imagens de $modelo.pdf"
done

echo "Páginas para conferência em $saida:"
ls "$saida"/*.png
