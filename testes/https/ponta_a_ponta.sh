#!/usr/bin/env bash
# A versão distribuída (build/verbeta, endereço de produção, código sem mudança) fala HTTPS com o serviço
# atrás do nginx do Debian: um trabalho inteiro até o documento guardado, e certificados errados que param o
# trabalho em "erro" sem mandar áudio.
#
# Uso: testes/https/ponta_a_ponta.sh PASTA-DO-BUILD ENDERECO-DE-PRODUCAO   (CTest: servico.https)
# Roda num espaço de nomes próprio de montagem e de rede (unshare): lá dentro o nome do servidor de produção
# aponta para 127.0.0.1 e o único certificado confiável é o de uma autoridade criada aqui; a máquina não muda.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../suporte/isolamento.sh"
isolar https "$@"

build="$(realpath "${1:?pasta do build}")"
producao="${2:?endereço de produção}"
raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
[[ "$producao" =~ ^https://([^/:]+)(:([0-9]+))?(/.*)?$ ]] || { echo "https: endereço inesperado: $producao" >&2; exit 1; }
host="${BASH_REMATCH[1]}"
porta_https="${BASH_REMATCH[3]:-443}"
caminho="${BASH_REMATCH[4]%/}"

tmp="$(mktemp -d)"
pids=()
encerrar() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap encerrar EXIT
falha() {
  echo "https: $*" >&2
  for log in "$tmp"/nginx/erro.log "$tmp"/verbeta.err; do [ -s "$log" ] && { echo "--- $log"; tail -20 "$log"; } >&2; done
  exit 1
}

# A rede deste espaço de nomes: só a interface local, com o nome de produção apontando para ela.
ip link set lo up
printf '127.0.0.1 localhost %s\n::1 localhost\n' "$host" > "$tmp/hosts"
mount --bind "$tmp/hosts" /etc/hosts
# O endereço embutido, mesmo numa máquina com o pacote instalado: o arquivo do administrador fica escondido.
if [ -d /etc/verbeta ]; then mount -t tmpfs tmpfs /etc/verbeta; fi

# Autoridades e certificados descartáveis. Só a autoridade "ca" é confiável aqui dentro.
cd "$tmp"
chave() { openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$1.key" -out "$1.csr" -subj "/CN=$2" 2>/dev/null; }
autoridade() { openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$1.key" -out "$1.pem" -days 2 -subj "/CN=$1 de teste" 2>/dev/null; }
assinar() {  # nome, autoridade, nome do servidor, dias
  chave "$1" "$3"
  openssl x509 -req -in "$1.csr" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days "$4" -out "$1.pem" \
    -extfile <(printf 'subjectAltName=DNS:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$3") 2>/dev/null
}
autoridade ca
autoridade outra
assinar certo ca "$host" 2
assinar outra-autoridade outra "$host" 2
assinar outro-nome ca "outro.$host" 2
assinar vencido ca "$host" -1
mkdir -p "$tmp/certs"
cp ca.pem "$tmp/certs/ca-certificates.crt"
mount --bind "$tmp/certs" /etc/ssl/certs

# O serviço de referência em 127.0.0.1, e o nginx na frente com o site de exemplo do pacote.
mkdir -p "$tmp/servico" "$tmp/nginx"
"$build/servico-referencia" --pasta "$tmp/servico" --fila 0 --passos 0 > "$tmp/servico.out" &
pids+=("$!")
endereco_servico=$(primeira_linha "$tmp/servico.out" '^http://127\.0\.0\.1:[0-9]+$') ||
  falha "o serviço não escreveu o seu endereço"
porta_servico="${endereco_servico##*:}"

site() {  # o certificado do servidor
  sed -e "s#server_name transcricao.exemplo.jus.br;#server_name $host;#" \
      -e "s#/etc/ssl/certs/verbeta-servico.pem#$tmp/$1.pem#" \
      -e "s#/etc/ssl/private/verbeta-servico.key#$tmp/$1.key#" \
      -e "s#127.0.0.1:8787#127.0.0.1:$porta_servico#" \
      -e "s#location \(= \)\?/v1/v1/#location \1$caminho/v1/#" \
      -e "s#listen 443 ssl#listen 127.0.0.1:$porta_https ssl#" \
      -e "s#listen 80;#listen 127.0.0.1:80;#" \
      -e '/listen \[::\]/d' \
      "$raiz/pacote/servico/nginx-verbeta-servico.conf" > "$tmp/nginx/site.conf"
}
site certo
cat > "$tmp/nginx/nginx.conf" <<EOF
user root;
worker_processes 1;
pid $tmp/nginx/nginx.pid;
error_log $tmp/nginx/erro.log warn;
events { worker_connections 64; }
http {
  access_log $tmp/nginx/acesso.log;
  client_body_temp_path $tmp/nginx/corpo;
  proxy_temp_path $tmp/nginx/proxy;
  include $tmp/nginx/site.conf;
}
EOF
nginx -t -q -c "$tmp/nginx/nginx.conf" -p "$tmp/nginx" || falha "o nginx recusou o site de exemplo"
nginx -c "$tmp/nginx/nginx.conf" -p "$tmp/nginx" -g 'daemon off;' &
pids+=("$!")
for _ in $(seq 100); do [ -s "$tmp/nginx/nginx.pid" ] && break; sleep 0.1; done
trocar_certificado() {
  site "$1"
  nginx -s reload -c "$tmp/nginx/nginx.conf" -p "$tmp/nginx" 2>> "$tmp/nginx/erro.log"
  # O recarregamento troca os processos de trabalho; espera até o certificado novo ser o servido.
  for _ in $(seq 100); do
    servido=$(openssl s_client -connect "127.0.0.1:$porta_https" -servername "$host" </dev/null 2>/dev/null | openssl x509 -noout -fingerprint 2>/dev/null || true)
    [ "$servido" = "$(openssl x509 -in "$tmp/$1.pem" -noout -fingerprint)" ] && return 0
    sleep 0.1
  done
  falha "o nginx não passou a servir o certificado $1"
}

# Uma gravação curta e a versão distribuída no modo navegador, com uma resposta de diálogo por trabalho.
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=4" -ac 1 "$tmp/audiencia.wav"
printf '[["%s"],["%s"],["%s"],["%s"]]\n' "$tmp/audiencia.wav" "$tmp/audiencia.wav" "$tmp/audiencia.wav" "$tmp/audiencia.wav" > "$tmp/respostas.json"
mkdir -p "$tmp/casa"
env HOME="$tmp/casa" LOCALAPPDATA="$tmp/dados" XDG_DOCUMENTS_DIR="$tmp/Documentos" \
  "$build/verbeta" --navegador --respostas-dialogos "$tmp/respostas.json" > "$tmp/verbeta.out" 2> "$tmp/verbeta.err" &
pids+=("$!")
endereco=$(primeira_linha "$tmp/verbeta.out" '^http://127\.0\.0\.1:[0-9]+/\?t=[0-9a-f]{32}$') ||
  falha "o verbeta não escreveu o seu endereço"
[[ "$endereco" =~ ^http://127\.0\.0\.1:([0-9]+)/\?t=([0-9a-f]{32})$ ]]
local_="127.0.0.1:${BASH_REMATCH[1]}"
token="${BASH_REMATCH[2]}"
# Como o navegador: o endereço com o token dá o cookie da sessão, que vai em cada pedido junto com o token.
curl -sS --max-time 10 -c "$tmp/cookies" -o /dev/null "$endereco" || falha "o endereço do verbeta não deu o cookie da sessão"

ponte() {  # método, argumentos em JSON; escreve o "valor" e falha quando a resposta não é ok
  local resposta
  resposta=$(curl -sS --max-time 30 -b "$tmp/cookies" -H "X-Verbeta-Token: $token" \
    -H 'Content-Type: application/json' --data-binary "$2" "http://$local_/_ponte/$1") || falha "a ponte não respondeu a $1"
  [ "$(jq -r .ok <<< "$resposta")" = true ] || falha "$1 respondeu: $resposta"
  jq -c .valor <<< "$resposta"
}
pedidos_de_audio() {
  curl -sS "$endereco_servico/_controle/pedidos" | jq '[.[] | select(.metodo == "PATCH" or .rota == "enviar")] | length'
}

# Um trabalho do começo ao fim; escreve o estado final do trabalho (JSON).
trabalho() {
  local selecao id estado
  # A sessão abre num fio próprio depois da linha do endereço.
  for _ in $(seq 250); do
    curl -sS -b "$tmp/cookies" -H "X-Verbeta-Token: $token" --data-binary '[]' "http://$local_/_ponte/Estado" |
      jq -e .ok > /dev/null && break
    sleep 0.2
  done
  selecao=$(ponte SelecionarArquivos '[]')
  [ "$(jq length <<< "$selecao")" = 1 ] || falha "seleção inesperada: $selecao"
  ponte Iniciar "[[$(jq '.[0].id' <<< "$selecao")],{\"titulo\":\"Audiência $1\",\"modelo\":\"juridico\",\"metadados\":null,\"vocabulario\":null,\"separarFalantes\":true}]" > /dev/null
  for _ in $(seq 600); do
    estado=$(ponte Estado '[]' | jq -c '.trabalhos[-1]')
    case "$(jq -r .estado <<< "$estado")" in
      pronto|erro|cancelado) echo "$estado"; return 0 ;;
    esac
    sleep 0.2
  done
  falha "o trabalho $1 não terminou em 2 minutos: $estado"
}

# Certificado certo: o documento fica guardado na pasta de documentos.
final=$(trabalho certo)
[ "$(jq -r .estado <<< "$final")" = pronto ] || falha "o trabalho com o certificado certo terminou assim: $final"
documento="$tmp/Documentos/Verbeta/$(jq -r .documentoId <<< "$final").vbt"
[ -s "$documento" ] || falha "o documento não foi guardado em $documento"
jq -e '.segmentos | length > 0' "$documento" > /dev/null || falha "o documento guardado não tem falas"
grep -q "POST $caminho/v1/uploads" "$tmp/nginx/acesso.log" || falha "o envio não passou pelo nginx"
audio_antes=$(pedidos_de_audio)
[ "$audio_antes" -gt 0 ] || falha "o áudio não chegou ao serviço"
echo "https: certificado certo: trabalho pronto, documento guardado"

# Certificados errados: o trabalho para em "erro" com uma frase em português e nenhum áudio sai.
for caso in outra-autoridade outro-nome vencido; do
  trocar_certificado "$caso"
  final=$(trabalho "$caso")
  [ "$(jq -r .estado <<< "$final")" = erro ] || falha "com o certificado $caso o trabalho terminou assim: $final"
  mensagem=$(jq -r '.mensagem // ""' <<< "$final")
  # Uma frase para o usuário, não o texto da biblioteca de TLS.
  [[ "$mensagem" == [A-Z]*" "*. && ! "$mensagem" =~ SSL|TLS|[Cc]ertificate|curl ]] ||
    falha "mensagem inesperada com $caso: $mensagem"
  [ "$(pedidos_de_audio)" = "$audio_antes" ] || falha "com o certificado $caso o áudio chegou ao serviço"
  echo "https: certificado $caso: erro \"$mensagem\", nenhum áudio enviado"
done
