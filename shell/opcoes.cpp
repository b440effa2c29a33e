// Leitura das opções da linha de comando.
#include "shell/opcoes.h"

#include <charconv>
#include <filesystem>

namespace verbeta {

// Walks the arguments once: the first one not starting with '-' becomes the document, and any
// later such argument falls to the unknown-option error.
Resultado<OpcoesShell> LerOpcoes(const std::vector<std::string>& argumentos) {
  OpcoesShell o;
  for (std::size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& a = argumentos[i];
    // Consumes the next argument by advancing i, so the outer loop skips it; when there is none,
    // it fails with the option's own name.
    auto valor = [&]() -> Resultado<std::string> {
      if (i + 1 >= argumentos.size()) return Falha("falta o valor de " + a + ".");
      return argumentos[++i];
    };
    if (a == "--navegador") {
      o.navegador = true;
    } else if (a == "--porta") {
      auto v = valor();
      if (!v) return Falha(v.error());
      int porta = -1;
      auto [fim, erro] = std::from_chars(v->data(), v->data() + v->size(), porta);
      // from_chars must consume the whole text, so "80x" stops at 'x' and fails; 0 is accepted and
      // keeps the default of a free port.
      if (erro != std::errc() || fim != v->data() + v->size() || porta < 0 || porta > 65535) {
        return Falha("porta inválida: " + *v + ".");
      }
      o.porta = porta;
    } else if (a == "--respostas-dialogos") {
      auto v = valor();
      if (!v) return Falha(v.error());
      o.respostasDialogos = *v;
    } else if (!a.empty() && a.front() != '-' && o.arquivo.empty()) {
      // O gerenciador de arquivos passa o documento escolhido; relativo à pasta de quem chamou.
      std::error_code erro;
      auto absoluto = std::filesystem::absolute(a, erro);
      // If making the path absolute fails, the argument is kept exactly as given.
      o.arquivo = erro ? a : absoluto.lexically_normal().string();
    } else {
      return Falha("opção desconhecida: " + a +
                   ". Use [--navegador [--porta N]] [--respostas-dialogos ARQUIVO] [DOCUMENTO.vbt].");
    }
  }
  // Checked after the loop, so option order does not matter; "--porta 0" without --navegador
  // passes because 0 equals the default.
  if (o.porta != 0 && !o.navegador) return Falha("--porta só vale com --navegador.");
  return o;
}

}  // namespace verbeta
