#!/usr/bin/env bash
# O pacote verbeta instalado de verdade (dpkg) pergunta o endereço do serviço com o debconf e o executável
# instalado usa o que ficou em /etc/verbeta/cliente.conf: um trabalho inteiro até "pronto" com o serviço de
# referência em HTTP no 127.0.0.1, o endereço embutido sem o arquivo, endereços errados recusados nomeando o
# arquivo, a resposta pré-semeada sem perguntas, o arquivo mudado à mão mantido na reinstalação, a nova
# pergunta do dpkg-reconfigure e o expurgo.
#
# Uso: pacote/conferir_instalacao.sh PASTA-DO-BUILD ENDERECO-EMBUTIDO   (CTest: pacote.instalacao, depois de
# pacote.deb, que deixa os pacotes em build/teste-pacotes/)
# Roda em espaços de nomes próprios de montagem e de rede (unshare): /etc, /usr, /var e /run são camadas
# descartáveis sobre os do sistema, então o dpkg e o debconf gravam só nelas; a máquina não muda.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../testes/suporte/isolamento.sh"
isolar instalacao "$@"

build="$(realpath "${1:?pasta do build}")"
embutido="${2:?endereço embutido}"
app=$(ls "$build"/teste-pacotes/verbeta_*.deb)
servico_deb=$(ls "$build"/teste-pacotes/verbeta-servico_*.deb)
arquivo=/etc/verbeta/cliente.conf

tmp="$(mktemp -d)"
pids=()
encerrar() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  umount -l /etc /usr /var /run "$tmp/camadas" 2>/dev/null || true
  rm -rf "$tmp"
}
trap encerrar EXIT
falha() {
  echo "instalacao: $*" >&2
  for log in "$tmp"/dpkg.log "$tmp"/verbeta.err; do [ -s "$log" ] && { echo "--- $log"; tail -20 "$log"; } >&2; done
  exit 1
}

# Camadas descartáveis: o que o dpkg, o debconf e os scripts do pacote escrevem fica em $tmp/camadas.
# /run vazio: nenhum script acha um systemd para chamar.
mkdir -p "$tmp/camadas"
mount -t tmpfs tmpfs "$tmp/camadas"
for pasta in etc usr var; do
  mkdir -p "$tmp/camadas/$pasta/cima" "$tmp/camadas/$pasta/trabalho"
  mount -t overlay overlay \
    -o "lowerdir=/$pasta,upperdir=$tmp/camadas/$pasta/cima,workdir=$tmp/camadas/$pasta/trabalho" "/$pasta"
done
mount -t tmpfs tmpfs /run
ip link set lo up

instalar() {  # o pacote, sem perguntas; os gatilhos (man-db, ícones) não importam aqui
  DEBIAN_FRONTEND=noninteractive dpkg --no-triggers -i "$app" >> "$tmp/dpkg.log" 2>&1 || falha "o dpkg não instalou $app"
}
valor() { sed -n 's/^servidor=//p' "$arquivo"; }

# O serviço de referência no endereço que um laptop usa com o verbeta-servico.
mkdir -p "$tmp/servico"
"$build/servico-referencia" --porta 8787 --pasta "$tmp/servico" --fila 0 --passos 0 > "$tmp/servico.out" &
pids+=("$!")
primeira_linha "$tmp/servico.out" '^http://127\.0\.0\.1:8787$' > /dev/null || falha "o serviço não escreveu o seu endereço"

# Uma gravação curta e o executável instalado no modo navegador, com uma resposta de diálogo.
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=3" -ac 1 "$tmp/audiencia.wav"
printf '[["%s"]]\n' "$tmp/audiencia.wav" > "$tmp/respostas.json"
pid_verbeta=""
local_="" token=""
abrir() {  # um Verbeta novo, com dados próprios, e espera a sessão publicar o início (aberta ou não)
  [ -z "$pid_verbeta" ] || { kill -TERM "$pid_verbeta"; wait "$pid_verbeta" || true; }
  rm -rf "$tmp/casa" "$tmp/dados" "$tmp/Documentos"
  mkdir -p "$tmp/casa"
  env -i PATH=/usr/bin:/bin HOME="$tmp/casa" LOCALAPPDATA="$tmp/dados" XDG_DOCUMENTS_DIR="$tmp/Documentos" \
    /usr/bin/verbeta --navegador --respostas-dialogos "$tmp/respostas.json" > "$tmp/verbeta.out" 2> "$tmp/verbeta.err" &
  pid_verbeta=$!
  pids+=("$pid_verbeta")
  local endereco
  endereco=$(primeira_linha "$tmp/verbeta.out" '^http://127\.0\.0\.1:[0-9]+/\?t=[0-9a-f]{32}$') ||
    falha "o verbeta não escreveu o seu endereço"
  [[ "$endereco" =~ ^http://127\.0\.0\.1:([0-9]+)/\?t=([0-9a-f]{32})$ ]]
  local_="127.0.0.1:${BASH_REMATCH[1]}"
  token="${BASH_REMATCH[2]}"
  # Como o navegador: o endereço com o token dá o cookie da sessão, que vai em cada pedido junto com o token.
  curl -sS --max-time 10 -c "$tmp/cookies" -o /dev/null "$endereco" || falha "o endereço do verbeta não deu o cookie"
  for _ in $(seq 250); do
    [ "$(chamar Estado '[]' | jq -r '.mensagem // ""')" != "O aplicativo ainda está iniciando." ] && return 0
    sleep 0.2
  done
  falha "a sessão não abriu em 50 s"
}
chamar() {  # método, argumentos em JSON; escreve a resposta inteira da ponte
  curl -sS --max-time 30 -b "$tmp/cookies" -H "X-Verbeta-Token: $token" \
    -H 'Content-Type: application/json' --data-binary "$2" "http://$local_/_ponte/$1" || falha "a ponte não respondeu a $1"
}
ponte() {  # o "valor" de uma resposta ok
  local resposta
  resposta=$(chamar "$1" "$2")
  [ "$(jq -r .ok <<< "$resposta")" = true ] || falha "$1 respondeu: $resposta"
  jq -c .valor <<< "$resposta"
}

# 1. Instalação sem perguntas com a resposta pré-semeada: o arquivo guarda a resposta. O serviço vai junto, como
#    num laptop com os dois pacotes: um usuário comum ainda lê o cliente.conf, e não a chave do serviço.
DEBIAN_FRONTEND=noninteractive dpkg --no-triggers -i "$servico_deb" >> "$tmp/dpkg.log" 2>&1 ||
  falha "o dpkg não instalou $servico_deb"
echo "verbeta verbeta/servidor string http://127.0.0.1:8787" | debconf-set-selections
instalar
[ "$(valor)" = "http://127.0.0.1:8787" ] || falha "o arquivo não guardou a resposta: $(cat "$arquivo")"
[ "$(stat -c %a "$arquivo")" = 644 ] || falha "o arquivo não é legível por todos: $(stat -c %a "$arquivo")"
comum() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
comum cat "$arquivo" > /dev/null 2>&1 || falha "com o serviço instalado, um usuário comum não lê $arquivo"
! comum cat /etc/verbeta/servico.env > /dev/null 2>&1 || falha "um usuário comum lê a chave do serviço"

# 2. O executável instalado usa esse endereço, em HTTP local, e leva um trabalho até "pronto".
abrir
estado=$(ponte Estado '[]')
[ "$(jq -r .configuracoes.servidor <<< "$estado")" = "http://127.0.0.1:8787" ] || falha "endereço em uso: $estado"
[ "$(jq -r .servidorAdministrador <<< "$estado")" = true ] || falha "a interface não sabe que o endereço é do administrador"
selecao=$(ponte SelecionarArquivos '[]')
ponte Iniciar "[[$(jq '.[0].id' <<< "$selecao")],{\"titulo\":\"Audiência\",\"modelo\":\"juridico\",\"metadados\":null,\"vocabulario\":null,\"separarFalantes\":true}]" > /dev/null
for _ in $(seq 300); do
  final=$(ponte Estado '[]' | jq -c '.trabalhos[-1]')
  case "$(jq -r .estado <<< "$final")" in pronto|erro|cancelado) break ;; esac
  sleep 0.2
done
[ "$(jq -r .estado <<< "$final")" = pronto ] || falha "o trabalho terminou assim: $final"
[ -s "$tmp/Documentos/Verbeta/$(jq -r .documentoId <<< "$final").vbt" ] || falha "o documento não foi guardado"
echo "instalacao: resposta pré-semeada gravada; trabalho pronto em http://127.0.0.1:8787"

# 3. Sem o arquivo, o endereço embutido; endereços errados no arquivo impedem a abertura e nomeiam o arquivo.
mv "$arquivo" "$tmp/cliente.conf.guardado"
abrir
estado=$(ponte Estado '[]')
[ "$(jq -r .configuracoes.servidor <<< "$estado")" = "$embutido" ] || falha "sem o arquivo, endereço em uso: $estado"
[ "$(jq -r .servidorAdministrador <<< "$estado")" = false ] || falha "sem o arquivo, o endereço não é do administrador"
while IFS='|' read -r endereco mensagem; do
  echo "servidor=$endereco" > "$arquivo"
  abrir
  resposta=$(chamar Estado '[]')
  [ "$(jq -r .mensagem <<< "$resposta")" = "$mensagem Confira o endereço em $arquivo." ] ||
    falha "com servidor=$endereco a abertura respondeu: $resposta"
done <<'CASOS'
http://10.0.0.5:8787|O servidor precisa usar conexão HTTPS.
https://usuario@transcricao.exemplo.jus.br|Endereço do servidor inválido.
CASOS
mv "$tmp/cliente.conf.guardado" "$arquivo"
echo "instalacao: sem o arquivo vale o embutido; HTTP fora do computador e endereço malformado recusados"

# 4. Mudado à mão, o arquivo fica como está numa reinstalação, mesmo com outra resposta pré-semeada.
printf '# Nosso serviço local.\nservidor = http://localhost:8787\n' > "$arquivo"
cp "$arquivo" "$tmp/mudado"
echo "verbeta verbeta/servidor string https://outro.exemplo.jus.br/v1" | debconf-set-selections
instalar
cmp -s "$arquivo" "$tmp/mudado" || falha "a reinstalação mudou o arquivo: $(cat "$arquivo")"

# 5. dpkg-reconfigure pergunta de novo (frontend de editor, com um "editor" que responde): um endereço errado é
#    recusado e perguntado outra vez; o certo vai para o arquivo, que guarda o resto do que tinha.
cat > "$tmp/editor" <<'EDITOR'
#!/bin/sh
# Responde à pergunta do debconf: primeiro um endereço errado, depois um certo.
registro="$(dirname "$0")/perguntas"
grep -o '^verbeta/[a-z-]*=' "$1" >> "$registro" || true
if grep -q '^verbeta/servidor=' "$1"; then
  if grep -q 192.168 "$registro.respostas" 2>/dev/null; then novo=http://127.0.0.2:8787; else novo=http://192.168.0.9:8787; fi
  echo "$novo" >> "$registro.respostas"
  sed -i "s#^verbeta/servidor=.*#verbeta/servidor=\"$novo\"#" "$1"
fi
EDITOR
chmod +x "$tmp/editor"
# DEBIAN_FRONTEND, quando o ambiente o define, vale mais que -f.
EDITOR="$tmp/editor" env -u DEBIAN_FRONTEND dpkg-reconfigure -f editor verbeta >> "$tmp/dpkg.log" 2>&1 || falha "o dpkg-reconfigure falhou"
# Duas perguntas: a segunda só vem porque a primeira resposta foi recusada.
[ "$(grep -c '^verbeta/servidor=' "$tmp/perguntas")" = 2 ] || falha "perguntas feitas: $(cat "$tmp/perguntas")"
[ "$(valor)" = "http://127.0.0.2:8787" ] || falha "o dpkg-reconfigure não gravou a nova resposta: $(cat "$arquivo")"
grep -qx '# Nosso serviço local.' "$arquivo" || falha "o dpkg-reconfigure apagou o comentário do administrador"

# 6. O endereço embutido como resposta deixa o valor vazio (vale o embutido da versão instalada).
echo "verbeta verbeta/servidor string $embutido" | debconf-set-selections
rm "$arquivo"
instalar
grep -qx 'servidor=' "$arquivo" || falha "com a resposta padrão o arquivo ficou assim: $(cat "$arquivo")"
echo "instalacao: arquivo mudado mantido; dpkg-reconfigure perguntou de novo; resposta padrão deixa o embutido"

# 7. O expurgo leva o arquivo e as respostas do debconf.
dpkg --no-triggers --purge verbeta >> "$tmp/dpkg.log" 2>&1 || falha "o dpkg não expurgou o verbeta"
[ ! -e "$arquivo" ] || falha "o expurgo deixou $arquivo"
! debconf-show verbeta 2>/dev/null | grep -q servidor || falha "o expurgo deixou as respostas do debconf"
echo "instalacao: expurgo limpo"
