#!/usr/bin/env bash
# Confere os pacotes Debian de um build pronto: CPack, lintian sem erros nem avisos, e o que foi instalado funciona.
#
# Uso: pacote/conferir_pacotes.sh PASTA-DO-BUILD   (registrado no CTest como pacote.deb)
# Os pacotes vão para build/teste-pacotes/ (não toca build/pacotes/), onde o teste da instalação os pega; dpkg -x
# os abre numa raiz descartável, de onde o executável instalado roda no modo navegador e encontra o módulo da janela.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../testes/suporte/isolamento.sh"
build="$(realpath "${1:?pasta do build}")"
tmp="$(mktemp -d)"
pids=()
encerrar() {
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap encerrar EXIT

falha() { echo "pacote: $*" >&2; exit 1; }

saida="$build/teste-pacotes"
rm -rf "$saida"
(cd "$build" && cpack -G DEB -B "$saida" > "$tmp/cpack.log") || { cat "$tmp/cpack.log"; falha "o CPack falhou"; }
app=$(ls "$saida"/verbeta_*.deb)
servico=$(ls "$saida"/verbeta-servico_*.deb)

# Erros e avisos reprovam (os modelos e os scripts do debconf também passam por aqui); informações só aparecem.
lintian --fail-on error,warning --tag-display-limit 0 "$app" "$servico" || falha "o lintian encontrou erros ou avisos"

# O que o Debian precisa ver nos controles e nos arquivos.
dpkg-deb -f "$app" Depends | grep -q 'libwebkit2gtk-4.1-0' || falha "o verbeta não depende do WebKitGTK 4.1"
dpkg-deb -f "$app" Depends | grep -q 'ffmpeg' || falha "o verbeta não depende do ffmpeg"
dpkg-deb -f "$app" Depends | grep -q 'debconf' || falha "o verbeta não depende do debconf"
dpkg-deb -f "$servico" Depends | grep -q 'adduser' || falha "o verbeta-servico não depende do adduser"
raiz="$tmp/raiz"
dpkg -x "$app" "$raiz"
dpkg -x "$servico" "$raiz"
for arquivo in usr/libexec/verbeta/verbeta usr/libexec/verbeta/verbeta-janela.so usr/libexec/verbeta/verbeta-filho \
    usr/libexec/verbeta-servico/verbeta-filho \
    usr/share/applications/br.com.verbeta.Verbeta.desktop usr/share/metainfo/br.com.verbeta.Verbeta.metainfo.xml \
    usr/share/mime/packages/verbeta.xml usr/share/icons/hicolor/48x48/apps/verbeta.png \
    usr/share/icons/hicolor/scalable/apps/verbeta.svg usr/share/man/man1/verbeta.1.gz \
    lib/systemd/system/verbeta-servico.service usr/share/verbeta-servico/servico.env \
    usr/share/doc/verbeta-servico/examples/nginx-verbeta-servico.conf; do
  [ -e "$raiz/$arquivo" ] || falha "falta /$arquivo"
done
grep -qx 'Exec=verbeta %f' "$raiz/usr/share/applications/br.com.verbeta.Verbeta.desktop" || falha "a entrada não passa o arquivo"
grep -q 'pattern="\*.vbt"' "$raiz/usr/share/mime/packages/verbeta.xml" || falha "o tipo .vbt não está registrado"

# O executável instalado, pelo link de /usr/bin, no modo navegador: escreve o seu endereço e fecha com SIGTERM.
casa="$tmp/casa"
mkdir -p "$casa"
ambiente=(env -i PATH=/usr/bin:/bin HOME="$casa" LOCALAPPDATA="$casa/dados" XDG_DOCUMENTS_DIR="$casa/Documentos")
"${ambiente[@]}" "$raiz/usr/bin/verbeta" --navegador > "$tmp/verbeta.out" &
pid=$!
pids+=("$pid")
primeira_linha "$tmp/verbeta.out" '^http://127\.0\.0\.1:[0-9]+/\?t=[0-9a-f]{32}$' > /dev/null ||
  falha "o executável instalado não escreveu o seu endereço: $(cat "$tmp/verbeta.out")"
kill -TERM "$pid"
wait "$pid" || falha "o modo navegador não fechou bem"

# No modo janela ele carrega o módulo que está ao seu lado; sem tela, quem reclama já é o módulo.
erro=$("${ambiente[@]}" DISPLAY= "$raiz/usr/bin/verbeta" 2>&1 >/dev/null || true)
[[ "$erro" == "Não foi possível abrir o Verbeta: "* ]] || falha "saída inesperada sem tela: $erro"
[[ "$erro" != *"módulo da janela"* ]] || falha "o executável instalado não encontrou o módulo da janela: $erro"

# O serviço instalado também parte e escreve o seu endereço.
env -i "$raiz/usr/sbin/verbeta-servico" > "$tmp/servico.out" &
pid=$!
pids+=("$pid")
primeira_linha "$tmp/servico.out" '^http://127\.0\.0\.1:[0-9]+$' > /dev/null ||
  falha "o serviço instalado não escreveu o seu endereço: $(cat "$tmp/servico.out")"
kill -TERM "$pid"
wait "$pid" || falha "o serviço não fechou bem"
echo "pacote: $(basename "$app") e $(basename "$servico") conferidos"
