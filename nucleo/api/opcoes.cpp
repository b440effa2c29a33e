// Forma JSON de Opcoes e de UploadPersistido, na ordem dos campos.
#include "nucleo/api/opcoes.h"

namespace verbeta {

using json::Destino;
using json::MesmoNome;

void Escrever(json::EscritorJson& e, const Opcoes& o) {
  e.InicioObjeto();
  e.Membro("separarFalantes"), e.Booleano(o.SepararFalantes);
  // numeroFalantes is written only when present, so an absent value leaves no member at all rather
  // than a null.
  if (o.NumeroFalantes) e.Membro("numeroFalantes"), e.Inteiro(*o.NumeroFalantes);
  e.Membro("vocabulario"), e.ListaTexto(o.Vocabulario);
  e.Membro("duracaoS"), e.Real(o.DuracaoS);
  e.FimObjeto();
}

// The destination keeps a reference to o, so o must outlive the read. Each member name is routed
// to its field, and any other name is ignored instead of rejected.
Destino DestinoDe(Opcoes& o) {
  return Destino::Objeto([&o](std::string_view n) {
    if (MesmoNome(n, "separarFalantes")) return Destino::Booleano(o.SepararFalantes);
    if (MesmoNome(n, "numeroFalantes")) return Destino::Inteiro(o.NumeroFalantes);
    if (MesmoNome(n, "vocabulario")) return Destino::ListaTexto(o.Vocabulario);
    if (MesmoNome(n, "duracaoS")) return Destino::Real(o.DuracaoS);
    return Destino::Ignorar();
  });
}

void Escrever(json::EscritorJson& e, const UploadPersistido& u) {
  e.InicioObjeto();
  e.Membro("id"), e.Texto(u.ID);
  e.Membro("offset"), e.Inteiro(u.Offset);
  e.Membro("bytes"), e.Inteiro(u.Bytes);
  e.FimObjeto();
}

// Uses the same scheme as for Opcoes: the three fields are read by reference into u, and the
// writer above emits them in the same order.
Destino DestinoDe(UploadPersistido& u) {
  return Destino::Objeto([&u](std::string_view n) {
    if (MesmoNome(n, "id")) return Destino::Texto(u.ID);
    if (MesmoNome(n, "offset")) return Destino::Inteiro(u.Offset);
    if (MesmoNome(n, "bytes")) return Destino::Inteiro(u.Bytes);
    return Destino::Ignorar();
  });
}

// Escrever returns nothing, so any failure can only surface from Terminar, after the whole object
// has been built.
Resultado<std::string> CodificarOpcoes(const Opcoes& o) {
  json::EscritorJson e;
  Escrever(e, o);
  return e.Terminar();
}

}  // namespace verbeta
