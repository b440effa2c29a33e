// Gravação e leitura dos registros de documento.
#include "nucleo/documento/documento_json.h"

namespace verbeta {

using json::Destino;
using json::EscritorJson;
using json::MesmoNome;

namespace {

// An absent list is written as null and a present but empty one as []. Each item goes through the
// Escrever overload for its type.
template <class T>
void EscreverLista(EscritorJson& e, const std::optional<std::vector<T>>& lista) {
  if (!lista) return e.Nulo();
  e.InicioLista();
  for (const auto& item : *lista) Escrever(e, item);
  e.FimLista();
}

// Absent vocabulary and metadata are written as null; present ones go to the writer's own list and
// map writers.
void EscreverListaTexto(EscritorJson& e, const std::optional<std::vector<std::string>>& lista) {
  if (!lista) return e.Nulo();
  e.ListaTexto(*lista);
}

void EscreverMapa(EscritorJson& e, const std::optional<MapaTexto>& mapa) {
  if (!mapa) return e.Nulo();
  e.MapaTexto(*mapa);
}

// Confianca is written only when present, so a word without it reads back as absent rather than 0.
void Escrever(EscritorJson& e, const Palavra& p) {
  e.InicioObjeto();
  e.Membro("t"), e.Texto(p.T);
  e.Membro("inicio"), e.Real(p.Inicio);
  e.Membro("fim"), e.Real(p.Fim);
  if (p.Confianca) e.Membro("confianca"), e.Real(*p.Confianca);
  e.FimObjeto();
}

// Builds a read target for an optional list whose items are filled through the DestinoDe overload
// of their item type; used for falantes and segmentos.
template <class T>
auto Lista(std::optional<std::vector<T>>& v) {
  return Destino::ListaDe(v, [](T& item) { return DestinoDe(item); });
}

}  // namespace

void Escrever(EscritorJson& e, const Midia& m) {
  e.InicioObjeto();
  e.Membro("arquivo"), e.Texto(m.Arquivo);
  e.Membro("duracaoS"), e.Real(m.DuracaoS);
  e.Membro("sha256"), e.Texto(m.SHA256);
  e.FimObjeto();
}

void Escrever(EscritorJson& e, const Falante& f) {
  e.InicioObjeto();
  e.Membro("id"), e.Texto(f.ID);
  e.Membro("nome"), e.Texto(f.Nome);
  // An empty Sigla is omitted, and reading leaves it empty, so the round trip still compares
  // equal.
  if (!f.Sigla.empty()) e.Membro("sigla"), e.Texto(f.Sigla);
  e.FimObjeto();
}

void Escrever(EscritorJson& e, const Segmento& s) {
  e.InicioObjeto();
  e.Membro("id"), e.Texto(s.ID);
  e.Membro("falanteId"), e.Texto(s.FalanteID);
  e.Membro("inicio"), e.Real(s.Inicio);
  e.Membro("fim"), e.Real(s.Fim);
  e.Membro("texto"), e.Texto(s.Texto);
  // Palavras is a plain vector, so an empty one is omitted rather than written as []; Conferido is
  // written only when true.
  if (!s.Palavras.empty()) {
    e.Membro("palavras");
    e.InicioLista();
    for (const auto& p : s.Palavras) Escrever(e, p);
    e.FimLista();
  }
  if (s.Conferido) e.Membro("conferido"), e.Booleano(true);
  e.FimObjeto();
}

// Members are written in field order, which fixes the file's exact layout. The four optional
// collections are always written, as null when absent.
void Escrever(EscritorJson& e, const Documento& d) {
  e.InicioObjeto();
  e.Membro("versao"), e.Inteiro(d.Versao);
  e.Membro("id"), e.Texto(d.ID);
  e.Membro("titulo"), e.Texto(d.Titulo);
  e.Membro("criadoEm"), e.Texto(d.CriadoEm);
  e.Membro("atualizadoEm"), e.Texto(d.AtualizadoEm);
  e.Membro("modelo"), e.Texto(d.Modelo);
  e.Membro("idioma"), e.Texto(d.Idioma);
  e.Membro("midia"), Escrever(e, d.Midia);
  e.Membro("metadados"), EscreverMapa(e, d.Metadados);
  e.Membro("vocabulario"), EscreverListaTexto(e, d.Vocabulario);
  e.Membro("falantes"), EscreverLista(e, d.Falantes);
  e.Membro("segmentos"), EscreverLista(e, d.Segmentos);
  e.FimObjeto();
}

void Escrever(EscritorJson& e, const NovoTrabalho& n) {
  e.InicioObjeto();
  e.Membro("titulo"), e.Texto(n.Titulo);
  e.Membro("modelo"), e.Texto(n.Modelo);
  e.Membro("metadados"), EscreverMapa(e, n.Metadados);
  e.Membro("vocabulario"), EscreverListaTexto(e, n.Vocabulario);
  e.Membro("separarFalantes"), e.Booleano(n.SepararFalantes);
  // Unlike the document's collections, an absent NumeroFalantes is omitted instead of written as
  // null.
  if (n.NumeroFalantes) e.Membro("numeroFalantes"), e.Inteiro(*n.NumeroFalantes);
  e.FimObjeto();
}

// Each DestinoDe returns an object target that maps a member name to the field it fills, and
// unknown members are skipped. The lambda holds a reference, so the record must outlive the read.
// Names match regardless of ASCII case, as the tolerant-read test shows.
Destino DestinoDe(Palavra& p) {
  return Destino::Objeto([&p](std::string_view n) {
    if (MesmoNome(n, "t")) return Destino::Texto(p.T);
    if (MesmoNome(n, "inicio")) return Destino::Real(p.Inicio);
    if (MesmoNome(n, "fim")) return Destino::Real(p.Fim);
    if (MesmoNome(n, "confianca")) return Destino::Real(p.Confianca);
    return Destino::Ignorar();
  });
}

Destino DestinoDe(Segmento& s) {
  return Destino::Objeto([&s](std::string_view n) {
    if (MesmoNome(n, "id")) return Destino::Texto(s.ID);
    if (MesmoNome(n, "falanteId")) return Destino::Texto(s.FalanteID);
    if (MesmoNome(n, "inicio")) return Destino::Real(s.Inicio);
    if (MesmoNome(n, "fim")) return Destino::Real(s.Fim);
    if (MesmoNome(n, "texto")) return Destino::Texto(s.Texto);
    // Palavras is not optional, so it is filled through ListaDe directly rather than through the
    // optional-list helper.
    if (MesmoNome(n, "palavras")) return Destino::ListaDe(s.Palavras, [](Palavra& p) { return DestinoDe(p); });
    if (MesmoNome(n, "conferido")) return Destino::Booleano(s.Conferido);
    return Destino::Ignorar();
  });
}

Destino DestinoDe(Falante& f) {
  return Destino::Objeto([&f](std::string_view n) {
    if (MesmoNome(n, "id")) return Destino::Texto(f.ID);
    if (MesmoNome(n, "nome")) return Destino::Texto(f.Nome);
    if (MesmoNome(n, "sigla")) return Destino::Texto(f.Sigla);
    return Destino::Ignorar();
  });
}

Destino DestinoDe(Midia& m) {
  return Destino::Objeto([&m](std::string_view n) {
    if (MesmoNome(n, "arquivo")) return Destino::Texto(m.Arquivo);
    if (MesmoNome(n, "duracaoS")) return Destino::Real(m.DuracaoS);
    if (MesmoNome(n, "sha256")) return Destino::Texto(m.SHA256);
    return Destino::Ignorar();
  });
}

// Nested midia reuses the Midia target. A member that never appears leaves its optional unset, as
// the tolerant-read test checks for metadados.
Destino DestinoDe(Documento& d) {
  return Destino::Objeto([&d](std::string_view n) {
    if (MesmoNome(n, "versao")) return Destino::Inteiro(d.Versao);
    if (MesmoNome(n, "id")) return Destino::Texto(d.ID);
    if (MesmoNome(n, "titulo")) return Destino::Texto(d.Titulo);
    if (MesmoNome(n, "criadoEm")) return Destino::Texto(d.CriadoEm);
    if (MesmoNome(n, "atualizadoEm")) return Destino::Texto(d.AtualizadoEm);
    if (MesmoNome(n, "modelo")) return Destino::Texto(d.Modelo);
    if (MesmoNome(n, "idioma")) return Destino::Texto(d.Idioma);
    if (MesmoNome(n, "midia")) return DestinoDe(d.Midia);
    if (MesmoNome(n, "metadados")) return Destino::MapaTexto(d.Metadados);
    if (MesmoNome(n, "vocabulario")) return Destino::ListaTexto(d.Vocabulario);
    if (MesmoNome(n, "falantes")) return Lista(d.Falantes);
    if (MesmoNome(n, "segmentos")) return Lista(d.Segmentos);
    return Destino::Ignorar();
  });
}

// Only falantes and segmentos are read from the service's result; any other member is skipped.
Destino DestinoDe(ResultadoTranscricao& r) {
  return Destino::Objeto([&r](std::string_view n) {
    if (MesmoNome(n, "falantes")) return Lista(r.Falantes);
    if (MesmoNome(n, "segmentos")) return Lista(r.Segmentos);
    return Destino::Ignorar();
  });
}

Destino DestinoDe(NovoTrabalho& t) {
  return Destino::Objeto([&t](std::string_view n) {
    if (MesmoNome(n, "titulo")) return Destino::Texto(t.Titulo);
    if (MesmoNome(n, "modelo")) return Destino::Texto(t.Modelo);
    if (MesmoNome(n, "metadados")) return Destino::MapaTexto(t.Metadados);
    if (MesmoNome(n, "vocabulario")) return Destino::ListaTexto(t.Vocabulario);
    if (MesmoNome(n, "separarFalantes")) return Destino::Booleano(t.SepararFalantes);
    if (MesmoNome(n, "numeroFalantes")) return Destino::Inteiro(t.NumeroFalantes);
    return Destino::Ignorar();
  });
}

// Uma estimativa generosa do tamanho do arquivo, para a saída crescer uma vez só.
std::size_t TamanhoEstimado(const Documento& d) {
  // The estimate starts at 4096 bytes and adds, per segment, 256 plus twice the text plus 160 per
  // word. For example, 20,000 segments with 10-byte text and no words give 4096 + 20,000 × 276 =
  // 5,524,096.
  std::size_t total = 4096;
  if (d.Segmentos)
    for (const auto& s : *d.Segmentos) total += 256 + s.Texto.size() * 2 + s.Palavras.size() * 160;
  return total;
}

Resultado<std::string> CodificarDocumento(const Documento& documento) {
  EscritorJson e(true);
  // Reserving the estimate before writing lets the output grow once for typical documents.
  e.Reservar(TamanhoEstimado(documento));
  Escrever(e, documento);
  return e.Terminar();
}

Resultado<Documento> DecodificarDocumento(std::string_view texto) {
  Documento d;
  // The document is filled in place by the read target. On failure the decoder's error is passed
  // on unchanged and the partly filled document is dropped.
  if (auto ok = json::LerJson(texto, DestinoDe(d)); !ok) return Falha(ok.error());
  return d;
}

Resultado<Documento> DecodificarDocumento(int fd) {
  Documento d;
  // This overload reads from an open descriptor, which AbrirArquivo uses after checking the file
  // size.
  if (auto ok = json::LerJson(fd, DestinoDe(d)); !ok) return Falha(ok.error());
  return d;
}

}  // namespace verbeta
