// Forma JSON dos registros guardados na pasta do serviço, gravados de modo atômico.
#include "servico-referencia/guardados.h"

#include <functional>

#include "nucleo/api/trabalho.h"
#include "nucleo/base/arquivo.h"
#include "nucleo/documento/gravar_atomico.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"

namespace verbeta::referencia {

using json::Destino;
using json::EscritorJson;
using json::MesmoNome;

namespace {

// Builds the whole text in memory through the callback and writes only if Terminar succeeds. A
// serialization failure therefore never touches the destination, and GravarAtomico receives the
// finished text in one call.
Resultado<void> GravarJson(const std::filesystem::path& destino, const std::function<void(EscritorJson&)>& escrever) {
  EscritorJson e;
  escrever(e);
  auto texto = e.Terminar();
  if (!texto) return Falha(texto.error());
  return GravarAtomico(destino, *texto);
}

// Opens the file and streams it from its descriptor into the Destino tree. An open failure is
// passed up unchanged, so a missing record surfaces as the error from AbrirComum.
Resultado<void> LerJsonArquivo(const std::filesystem::path& origem, Destino destino) {
  auto arquivo = AbrirComum(origem);
  if (!arquivo) return Falha(arquivo.error());
  return json::LerJson(arquivo->fd(), std::move(destino));
}

// Um ResultadoTranscricao guardado tem a forma do membro "resultado" do estado de um trabalho.
Resultado<void> GravarEstado(const std::filesystem::path& destino, const Trabalho& t) {
  return GravarJson(destino, [&](EscritorJson& e) { Escrever(e, t); });
}

// Reads into a default-constructed Trabalho. Members absent from the file keep their defaults,
// which is why callers check optional fields such as Resultado and Erro themselves.
Resultado<Trabalho> LerEstado(const std::filesystem::path& origem) {
  Trabalho t;
  if (auto r = LerJsonArquivo(origem, DestinoDe(t)); !r) return Falha(r.error());
  return t;
}

}  // namespace

// The member names written here must match the names LerEnvio looks for. Unknown names are ignored
// on reading, so renaming only one side silently loses that field.
Resultado<void> Gravar(const std::filesystem::path& destino, const EnvioGuardado& g) {
  return GravarJson(destino, [&](EscritorJson& e) {
    e.InicioObjeto();
    e.Membro("id"), e.Texto(g.id);
    e.Membro("bytes"), e.Inteiro(g.bytes);
    e.Membro("offset"), e.Inteiro(g.offset);
    e.Membro("opcoes"), Escrever(e, g.opcoes);
    e.Membro("trabalho"), e.Texto(g.trabalho);
    e.FimObjeto();
  });
}

Resultado<EnvioGuardado> LerEnvio(const std::filesystem::path& origem) {
  EnvioGuardado g;
  // Missing members keep the defaults of EnvioGuardado. A file without "trabalho" reads back with
  // it empty, and a file without "offset" reads back with offset 0.
  auto r = LerJsonArquivo(origem, Destino::Objeto([&](std::string_view n) {
    if (MesmoNome(n, "id")) return Destino::Texto(g.id);
    if (MesmoNome(n, "bytes")) return Destino::Inteiro(g.bytes);
    if (MesmoNome(n, "offset")) return Destino::Inteiro(g.offset);
    if (MesmoNome(n, "opcoes")) return DestinoDe(g.opcoes);
    if (MesmoNome(n, "trabalho")) return Destino::Texto(g.trabalho);
    return Destino::Ignorar();
  }));
  if (!r) return Falha(r.error());
  return g;
}

// Same name contract as the envio record, here with LerTrabalho. "ordem" is stored as a plain
// integer, and a file without it reads back as 0.
Resultado<void> Gravar(const std::filesystem::path& destino, const TrabalhoGuardado& g) {
  return GravarJson(destino, [&](EscritorJson& e) {
    e.InicioObjeto();
    e.Membro("id"), e.Texto(g.id);
    e.Membro("bytes"), e.Inteiro(g.bytes);
    e.Membro("opcoes"), Escrever(e, g.opcoes);
    e.Membro("chave"), e.Texto(g.chave);
    e.Membro("falhar"), e.Booleano(g.falhar);
    e.Membro("ordem"), e.Inteiro(g.ordem);
    e.FimObjeto();
  });
}

Resultado<TrabalhoGuardado> LerTrabalho(const std::filesystem::path& origem) {
  TrabalhoGuardado g;
  auto r = LerJsonArquivo(origem, Destino::Objeto([&](std::string_view n) {
    if (MesmoNome(n, "id")) return Destino::Texto(g.id);
    if (MesmoNome(n, "bytes")) return Destino::Inteiro(g.bytes);
    if (MesmoNome(n, "opcoes")) return DestinoDe(g.opcoes);
    if (MesmoNome(n, "chave")) return Destino::Texto(g.chave);
    if (MesmoNome(n, "falhar")) return Destino::Booleano(g.falhar);
    if (MesmoNome(n, "ordem")) return Destino::Inteiro(g.ordem);
    return Destino::Ignorar();
  }));
  if (!r) return Falha(r.error());
  return g;
}

// The plan is a JSON list of objects in vector order. LerPlano rebuilds the vector in that same
// order, so piece positions survive a restart.
Resultado<void> Gravar(const std::filesystem::path& destino, const std::vector<PecaAudio>& plano) {
  return GravarJson(destino, [&](EscritorJson& e) {
    e.InicioLista();
    for (const auto& p : plano) {
      e.InicioObjeto();
      e.Membro("arquivo"), e.Texto(p.arquivo);
      e.Membro("inicioS"), e.Real(p.inicioS);
      e.Membro("duracaoS"), e.Real(p.duracaoS);
      e.Membro("bytes"), e.Inteiro(p.bytes);
      e.FimObjeto();
    }
    e.FimLista();
  });
}

Resultado<std::vector<PecaAudio>> LerPlano(const std::filesystem::path& origem) {
  std::vector<PecaAudio> plano;
  // ListaDe supplies one new PecaAudio per list element and the lambda fills it. The capture by
  // reference points at that element, not at the vector.
  auto r = LerJsonArquivo(origem, Destino::ListaDe(plano, [](PecaAudio& p) {
    return Destino::Objeto([&p](std::string_view n) {
      if (MesmoNome(n, "arquivo")) return Destino::Texto(p.arquivo);
      if (MesmoNome(n, "inicioS")) return Destino::Real(p.inicioS);
      if (MesmoNome(n, "duracaoS")) return Destino::Real(p.duracaoS);
      if (MesmoNome(n, "bytes")) return Destino::Inteiro(p.bytes);
      return Destino::Ignorar();
    });
  }));
  if (!r) return Falha(r.error());
  return plano;
}

// The reply is wrapped in a Trabalho that sets only Resultado, so it has the same form as the
// "resultado" member of a job state.
Resultado<void> Gravar(const std::filesystem::path& destino, const ResultadoTranscricao& resposta) {
  return GravarEstado(destino, Trabalho{.Resultado = resposta});
}

Resultado<ResultadoTranscricao> LerResposta(const std::filesystem::path& origem) {
  auto t = LerEstado(origem);
  if (!t) return Falha(t.error());
  // A file whose object lacks "resultado", such as a saved error state, is rejected instead of
  // yielding an empty transcription.
  if (!t->Resultado) return Falha("Resposta guardada sem resultado.");
  return std::move(*t->Resultado);
}

Resultado<void> GravarPronto(const std::filesystem::path& destino, const std::string& id,
                             const ResultadoTranscricao& resultado) {
  // Progresso 1 together with Estado "pronto" is the final state that the query returns unchanged.
  return GravarEstado(destino, Trabalho{.ID = id, .Estado = "pronto", .Progresso = 1, .Resultado = resultado});
}

Resultado<void> GravarErro(const std::filesystem::path& destino, const std::string& id, const ErroAPI& erro) {
  return GravarEstado(destino, Trabalho{.ID = id, .Estado = "erro", .Erro = erro});
}

Resultado<ErroAPI> LerErro(const std::filesystem::path& origem) {
  auto t = LerEstado(origem);
  if (!t) return Falha(t.error());
  // A "pronto" file carries no Erro, so reading it here fails rather than returning an empty
  // error.
  if (!t->Erro) return Falha("Erro guardado sem descrição.");
  return *t->Erro;
}

}  // namespace verbeta::referencia
