// Tabela dos métodos da ponte: argumentos posicionais lidos do JSON e resultados gravados em JSON.
#include "app/ponte.h"

#include <functional>
#include <map>
#include <memory>

#include "nucleo/documento/documento_json.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"
#include "nucleo/servico/registros_json.h"

namespace verbeta {

namespace {

using json::Destino;
using json::EscritorJson;

// Lê a lista de argumentos no corpo: exatamente um elemento por destino.
Resultado<void> LerArgumentos(std::string_view metodo, std::string_view corpo, std::vector<Destino> destinos) {
  // This counts every element of the list, including any beyond destinos, so extra arguments show
  // up in the count check.
  std::size_t recebidos = 0;
  bool lista = false;
  auto ok = json::LerJson(corpo,
                          Destino::Lista(
                              [&] {
                                // Elements past the expected number go to Ignorar. They are still
                                // read and counted, but nothing is stored.
                                std::size_t i = recebidos++;
                                return i < destinos.size() ? destinos[i] : Destino::Ignorar();
                              },
                              [&] { lista = true; }),
                          json::Extensao::ValorUnico);
  std::string nome(metodo);
  // A parse error is reported before the shape checks, with the method name and the reader's text.
  if (!ok) return Falha("Argumentos inválidos para " + nome + ": " + ok.error().texto());
  if (!lista) return Falha("A chamada de " + nome + " não trouxe a lista de argumentos.");
  // For example, Cancelar with ["a","b"] gives "Cancelar espera 1 argumento(s) e recebeu 2.".
  if (recebidos != destinos.size()) {
    return Falha(nome + " espera " + std::to_string(destinos.size()) + " argumento(s) e recebeu " +
                 std::to_string(recebidos) + ".");
  }
  return {};
}

// A resposta de sucesso, {"ok":true,"valor":<resultado>}: pronta num texto ou escrita em partes.
using Valor = Resultado<RespostaPonte>;

// This is the fixed start of every success envelope. The value and a closing '}' follow.
constexpr std::string_view kInicioOk = R"({"ok":true,"valor":)";
// Tamanho de cada parte de uma resposta escrita aos poucos.
constexpr std::size_t kParte = 256 << 10;

Valor Ok(std::string_view valor) {
  RespostaPonte r;
  // The reserve is the exact final size: prefix, value and the one '}'.
  r.texto.reserve(kInicioOk.size() + valor.size() + 1);
  r.texto += kInicioOk;
  r.texto += valor;
  r.texto += '}';
  return r;
}

// Methods with no result still reply with the success envelope, holding null as the value.
Valor Nulo() { return Ok("null"); }

Valor TextoJson(std::string_view texto) {
  std::string s;
  // The text is escaped as a JSON string before it is wrapped.
  json::EscreverTexto(s, texto);
  return Ok(s);
}

template <class Gravar>
void GravarResposta(EscritorJson& e, Gravar gravar) {
  e.InicioObjeto();
  e.Membro("ok");
  e.Booleano(true);
  e.Membro("valor");
  gravar(e);
  e.FimObjeto();
}

template <class Gravar>
Valor Gravado(Gravar gravar) {
  EscritorJson e;
  GravarResposta(e, gravar);
  auto texto = e.Terminar();
  if (!texto) return Falha(texto.error());
  // A fully built response has texto set and emPartes left empty.
  return RespostaPonte{std::move(*texto), {}};
}

Valor ListaSelecionados(const Resultado<std::vector<ArquivoSelecionado>>& r) {
  // A failing call becomes the error envelope. A successful one becomes a JSON list with one entry
  // per selected file.
  if (!r) return Falha(r.error());
  return Gravado([&](EscritorJson& e) {
    e.InicioLista();
    for (const auto& a : *r) Escrever(e, a);
    e.FimLista();
  });
}

Valor Vazio(const Resultado<void>& r) {
  if (!r) return Falha(r.error());
  return Nulo();
}

Valor Texto(const Resultado<std::string>& r) {
  if (!r) return Falha(r.error());
  return TextoJson(*r);
}

// Um documento aberto tem dezenas de MiB: a resposta é gravada em partes, cada uma escrita assim que fica
// pronta (a transferência anda junto com a gravação) e sem o texto inteiro na memória.
Valor Aberto(Resultado<std::optional<DocumentoAberto>> r) {
  if (!r) return Falha(r.error());
  // Both an error and an empty optional are answered at once, without streaming. No document gives
  // a null value.
  if (!*r) return Nulo();
  // The document moves into a shared const object, so the callback, which runs after this function
  // returns, keeps it alive.
  auto aberto = std::make_shared<const DocumentoAberto>(std::move(**r));
  RespostaPonte resposta;
  resposta.emPartes = [aberto](const EscritaPonte& escrever) {
    EscritorJson saida;
    // From here on, the writer hands finished text to escrever in parts of kParte bytes.
    saida.EscoarEm(kParte, escrever);
    GravarResposta(saida, [&](EscritorJson& e) {
      e.InicioObjeto();
      e.Membro("documento");
      Escrever(e, aberto->documento);
      if (!aberto->audioUrl.empty()) {
        e.Membro("audioUrl");
        e.Texto(aberto->audioUrl);
      }
      e.FimObjeto();
    });
    auto resto = saida.Terminar();  // um documento lido e validado não tem número sem forma JSON
    // Success needs every earlier part to have been delivered, a final text, and the last write to
    // succeed. Short-circuiting skips the final write after a failure.
    return saida.Escoou() && resto && escrever(*resto);
  };
  return resposta;
}

using Metodo = std::function<Valor(App&, std::string_view corpo)>;

// Sem argumentos.
template <class F>
Metodo Sem(std::string_view nome, F f) {
  // The method's name and function are captured by value, so the entry stands alone in the table.
  return [nome, f](App& app, std::string_view corpo) -> Valor {
    // With no destinations the body must be an empty list. Any element makes the argument count
    // fail.
    if (auto ok = LerArgumentos(nome, corpo, {}); !ok) return Falha(ok.error());
    return f(app);
  };
}

const std::map<std::string, Metodo, std::less<>>& Tabela() {
  // The table is built once, on the first call. std::less<> lets find take a string_view without
  // building a string.
  static const std::map<std::string, Metodo, std::less<>> tabela = {
      {"Estado", Sem("Estado", [](App& app) -> Valor {
         auto r = app.Estado();
         if (!r) return Falha(r.error());
         return Gravado([&](EscritorJson& e) { Escrever(e, *r); });
       })},
      {"SelecionarArquivos", Sem("SelecionarArquivos", [](App& app) { return ListaSelecionados(app.SelecionarArquivos()); })},
      {"ArquivosSoltos", [](App& app, std::string_view corpo) -> Valor {
         std::vector<std::string> caminhos;
         if (auto ok = LerArgumentos("ArquivosSoltos", corpo, {Destino::ListaTexto(caminhos)}); !ok) return Falha(ok.error());
         return ListaSelecionados(app.ArquivosSoltos(caminhos));
       }},
      {"Iniciar", [](App& app, std::string_view corpo) -> Valor {
         std::vector<std::string> ids;
         NovoTrabalho novo;
         // The arguments are positional: first the list of ids, then the NovoTrabalho object.
         if (auto ok = LerArgumentos("Iniciar", corpo, {Destino::ListaTexto(ids), DestinoDe(novo)}); !ok) return Falha(ok.error());
         return Vazio(app.Iniciar(ids, novo));
       }},
      {"Cancelar", [](App& app, std::string_view corpo) -> Valor {
         std::string id;
         if (auto ok = LerArgumentos("Cancelar", corpo, {Destino::Texto(id)}); !ok) return Falha(ok.error());
         return Vazio(app.Cancelar(id));
       }},
      {"Repetir", [](App& app, std::string_view corpo) -> Valor {
         std::string id;
         if (auto ok = LerArgumentos("Repetir", corpo, {Destino::Texto(id)}); !ok) return Falha(ok.error());
         return Vazio(app.Repetir(id));
       }},
      {"AbrirDocumento", [](App& app, std::string_view corpo) -> Valor {
         std::string id;
         if (auto ok = LerArgumentos("AbrirDocumento", corpo, {Destino::Texto(id)}); !ok) return Falha(ok.error());
         return Aberto(app.AbrirDocumento(id));
       }},
      {"AbrirPendente", Sem("AbrirPendente", [](App& app) { return Aberto(app.AbrirPendente()); })},
      {"SalvarDocumento", [](App& app, std::string_view corpo) -> Valor {
         Documento documento;
         if (auto ok = LerArgumentos("SalvarDocumento", corpo, {DestinoDe(documento)}); !ok) return Falha(ok.error());
         return Vazio(app.SalvarDocumento(documento));
       }},
      {"ExportarDocumento", [](App& app, std::string_view corpo) -> Valor {
         std::string id, formato, conteudo;
         // There are three strings, in this order: id, formato and conteudo.
         if (auto ok = LerArgumentos("ExportarDocumento", corpo,
                                     {Destino::Texto(id), Destino::Texto(formato), Destino::Texto(conteudo)});
             !ok) {
           return Falha(ok.error());
         }
         return Texto(app.ExportarDocumento(id, formato, conteudo));
       }},
      {"SalvarConfiguracoes", [](App& app, std::string_view corpo) -> Valor {
         Configuracoes config;
         if (auto ok = LerArgumentos("SalvarConfiguracoes", corpo, {DestinoDe(config)}); !ok) return Falha(ok.error());
         return Vazio(app.SalvarConfiguracoes(config));
       }},
      {"EscolherPasta", Sem("EscolherPasta", [](App& app) { return Texto(app.EscolherPasta()); })},
      {"TelaPronta", Sem("TelaPronta", [](App& app) -> Valor {
         // The call returns nothing to the page, so the reply is always null.
         app.TelaPronta();
         return Nulo();
       })},
      {"ConfirmarFechamento", Sem("ConfirmarFechamento", [](App& app) -> Valor {
         app.ConfirmarFechamento();
         return Nulo();
       })},
  };
  return tabela;
}

}  // namespace

RespostaPonte ResponderPonte(App& app, std::string_view metodo, std::string_view corpo) {
  const auto& tabela = Tabela();
  auto it = tabela.find(metodo);
  // An unknown method becomes an ordinary failure and gets the same error envelope as a failing
  // call.
  Valor valor = it == tabela.end() ? Valor(Falha("Método desconhecido: " + std::string(metodo) + "."))
                                   : it->second(app, corpo);
  // Successful responses are returned as they are, including streamed ones whose texto is still
  // empty.
  if (valor) return std::move(*valor);
  RespostaPonte resposta;
  // The error envelope is {"ok":false,"mensagem":"..."}, with the message escaped as a JSON
  // string.
  resposta.texto = "{\"ok\":false,\"mensagem\":";
  json::EscreverTexto(resposta.texto, valor.error().texto());
  resposta.texto += "}";
  return resposta;
}

std::string ChamarPonte(App& app, std::string_view metodo, std::string_view corpo) {
  // ChamarPonte joins a streamed response into one string for callers that need the whole text at
  // once.
  RespostaPonte r = ResponderPonte(app, metodo, corpo);
  if (r.emPartes) {
    // The sink always returns true, so streaming never stops early. Each part is added to texto,
    // which a streamed response leaves empty.
    r.emPartes([&](std::string_view parte) {
      r.texto += parte;
      return true;
    });
  }
  return std::move(r.texto);
}

}  // namespace verbeta
