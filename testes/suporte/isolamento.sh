# Funções dos testes em shell que rodam executáveis de verdade: espaços de nomes próprios e a espera da
# primeira linha que um processo escreve. Para `source`.

# Reexecuta o script que chama em espaços de nomes próprios de montagem e de rede (unshare), onde ele pode
# montar por cima de /etc e afins sem mudar a máquina; sem root, sai com 77 (o CTest conta como pulado).
# Uso, antes de tudo: isolar NOME-DO-TESTE "$@"
isolar() {
  local nome=$1
  shift
  [ "${VBT_ISOLADO:-}" = 1 ] && return 0
  if [ "$(id -u)" != 0 ] || ! unshare --mount --net true 2>/dev/null; then
    echo "$nome: pulado: é preciso poder criar espaços de nomes de montagem e de rede (root)."
    exit 77
  fi
  exec env VBT_ISOLADO=1 unshare --mount --net --propagation private -- "$0" "$@"
}

# A primeira linha que o processo escreveu no arquivo, quando ela casa com a expressão (prazo de 20 s).
primeira_linha() {
  local linha
  for _ in $(seq 200); do
    linha=$(head -n 1 "$1" 2>/dev/null || true)
    [[ "$linha" =~ $2 ]] && { echo "$linha"; return 0; }
    sleep 0.1
  done
  return 1
}
