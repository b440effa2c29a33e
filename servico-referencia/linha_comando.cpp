// Opções da linha de comando do serviço de referência.
#include "servico-referencia/linha_comando.h"

#include <charconv>

namespace verbeta::referencia {

// Printed by main for --ajuda and on any parse error. The routes and actions listed are only text
// here; LerRegraFalha is what checks them.
const char* const kUsoServico =
    "uso: servico-referencia [--porta N] [--pasta DIR] [--prefixo /CAMINHO] [--fila N] [--passos N]\n"
    "                        [--falha ROTA:ACAO[:VEZES]]...\n"
    "                        [--motor roteiro|openai|deepgram|assemblyai] [--motor-url BASE] [--motor-modelo NOME]\n"
    "                        [--motor-limite-mb N] [--motor-limite-s N] [--motor-sobreposicao-s N]\n"
    "                        [--motor-paralelo N] [--motor-prazo-s N]\n"
    "Rotas: criar consultar parte concluir enviar status apagar *\n"
    "Ações: NNN vazio html cortado lento=MS derrubar[=BYTES] erro\n"
    "Token exigido dos clientes: variável VBT_SERVICO_TOKEN. Chave do motor: variável VBT_MOTOR_CHAVE.\n";

namespace {

// Accepts only an entire decimal text within [0, maximo]. For example, "12a" fails because fim
// stops before the end, "" fails, "-5" parses but fails n >= 0, and an out-of-range value fails
// through ec.
bool Numero(const std::string& texto, int maximo, int& n) {
  auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
  return !texto.empty() && ec == std::errc() && fim == texto.data() + texto.size() && n >= 0 && n <= maximo;
}

}  // namespace

Resultado<ConfigServico> LerLinhaComando(const std::vector<std::string>& argumentos, const char* token,
                                         const char* chaveMotor) {
  // Token and key are set only when non-null; otherwise the ConfigServico defaults stay.
  ConfigServico c;
  if (token) c.token = token;
  if (chaveMotor) c.motor.chave = chaveMotor;
  int megabytes = 0;
  // Every option takes exactly one value, so arguments are consumed in pairs. A repeated option
  // overwrites the earlier value, except --falha, which accumulates.
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& opcao = argumentos[i];
    // For example, ["--porta"] alone fails with "Falta o valor de --porta."
    if (i + 1 >= argumentos.size()) return Falha("Falta o valor de " + opcao + ".");
    const std::string& valor = argumentos[++i];
    bool ok = true;
    if (opcao == "--porta") {
      ok = Numero(valor, 65535, c.porta);
    } else if (opcao == "--fila") {
      ok = Numero(valor, 1000, c.fila);
    } else if (opcao == "--passos") {
      ok = Numero(valor, 1000, c.passos);
    } else if (opcao == "--pasta") {
      c.pasta = valor;
    } else if (opcao == "--prefixo") {
      // Trailing slashes are stripped: "/api/" becomes "/api", and "/" becomes empty, which is
      // accepted as no prefix. "api" is rejected.
      c.prefixo = valor;
      while (!c.prefixo.empty() && c.prefixo.back() == '/') c.prefixo.pop_back();
      ok = c.prefixo.empty() || c.prefixo.front() == '/';
    } else if (opcao == "--motor") {
      c.motor.tipo = valor;
    } else if (opcao == "--motor-url") {
      c.motor.url = valor;
    } else if (opcao == "--motor-modelo") {
      c.motor.modelo = valor;
      ok = !valor.empty();
    } else if (opcao == "--motor-limite-mb") {
      // MB de 1.000.000 bytes, como os limites das APIs de transcrição.
      ok = Numero(valor, 100000, megabytes) && megabytes >= 1;
      // The product is computed in 64 bits, since 100000 MB gives 1e11 bytes, beyond the range of
      // int.
      c.motor.limiteBytes = static_cast<std::int64_t>(megabytes) * 1'000'000;
    } else if (opcao == "--motor-limite-s") {
      int segundos = 0;
      // Limits below 10 seconds are refused.
      ok = Numero(valor, 86400, segundos) && segundos >= 10;
      c.motor.limiteS = segundos;
    } else if (opcao == "--motor-sobreposicao-s") {
      int segundos = 0;
      // Zero is accepted.
      ok = Numero(valor, 600, segundos);
      c.motor.sobreposicaoS = segundos;
    } else if (opcao == "--motor-paralelo") {
      ok = Numero(valor, 64, c.motor.paralelo) && c.motor.paralelo >= 1;
    } else if (opcao == "--motor-prazo-s") {
      ok = Numero(valor, 86400, c.motor.prazoS) && c.motor.prazoS >= 1;
    } else if (opcao == "--falha") {
      // The rule's own error message is returned as is.
      auto regra = LerRegraFalha(valor);
      if (!regra) return Falha(regra.error());
      c.falhas.push_back(*regra);
    } else {
      // The unknown option's value has already been consumed, so "--x 5" reports only --x.
      return Falha("Opção desconhecida: " + opcao + ".");
    }
    if (!ok) return Falha("Valor inválido para " + opcao + ": " + valor + ".");
  }
  return c;
}

}  // namespace verbeta::referencia
