// Forma JSON do estado de um trabalho remoto.
#include "nucleo/api/trabalho.h"

#include "nucleo/documento/documento_json.h"

namespace verbeta {

using json::Destino;
using json::MesmoNome;

namespace {

// O opcional nasce quando o nome do membro chega, para que {} também conte como presente.
Destino DestinoResultado(std::optional<ResultadoTranscricao>& r) {
  // The optional is created as soon as the member name is matched, before its value is seen. The
  // reset callback given to Objeto clears it again, which is how a null member ends up as an empty
  // optional.
  r.emplace();
  return Destino::Objeto(
      [&r](std::string_view n) {
        // Each list element is read through the DestinoDe for its own type, from the document's
        // JSON functions.
        if (MesmoNome(n, "falantes")) return Destino::ListaDe(r->Falantes, [](Falante& f) { return DestinoDe(f); });
        if (MesmoNome(n, "segmentos")) return Destino::ListaDe(r->Segmentos, [](Segmento& s) { return DestinoDe(s); });
        return Destino::Ignorar();
      },
      [&r] { r.reset(); });
}

// Uses the same create-then-reset scheme as DestinoResultado, here for the error's code and
// message.
Destino DestinoErro(std::optional<ErroAPI>& e) {
  e.emplace();
  return Destino::Objeto(
      [&e](std::string_view n) {
        if (MesmoNome(n, "codigo")) return Destino::Texto(e->Codigo);
        if (MesmoNome(n, "mensagem")) return Destino::Texto(e->Mensagem);
        return Destino::Ignorar();
      },
      [&e] { e.reset(); });
}

}  // namespace

// Plain members go straight into t, while "erro" and "resultado" go through helpers that create
// the optional only when the member actually arrives.
Destino DestinoDe(Trabalho& t) {
  return Destino::Objeto([&t](std::string_view n) {
    if (MesmoNome(n, "id")) return Destino::Texto(t.ID);
    if (MesmoNome(n, "estado")) return Destino::Texto(t.Estado);
    if (MesmoNome(n, "progresso")) return Destino::Real(t.Progresso);
    if (MesmoNome(n, "erro")) return DestinoErro(t.Erro);
    if (MesmoNome(n, "resultado")) return DestinoResultado(t.Resultado);
    return Destino::Ignorar();
  });
}

void Escrever(json::EscritorJson& e, const Trabalho& t) {
  e.InicioObjeto();
  e.Membro("id"), e.Texto(t.ID);
  e.Membro("estado"), e.Texto(t.Estado);
  e.Membro("progresso"), e.Real(t.Progresso);
  // erro is written only when present, so an absent error produces no member, which is the case
  // DestinoDe reads back as an empty optional.
  if (t.Erro) {
    e.Membro("erro"), e.InicioObjeto();
    e.Membro("codigo"), e.Texto(t.Erro->Codigo);
    e.Membro("mensagem"), e.Texto(t.Erro->Mensagem);
    e.FimObjeto();
  }
  if (t.Resultado) {
    e.Membro("resultado"), e.InicioObjeto();
    // When Falantes or Segmentos is unset, an empty list is still written, so the result object
    // always carries both members.
    e.Membro("falantes"), e.InicioLista();
    if (t.Resultado->Falantes)
      for (const auto& f : *t.Resultado->Falantes) Escrever(e, f);
    e.FimLista();
    e.Membro("segmentos"), e.InicioLista();
    if (t.Resultado->Segmentos)
      for (const auto& s : *t.Resultado->Segmentos) Escrever(e, s);
    e.FimLista();
    e.FimObjeto();
  }
  e.FimObjeto();
}

}  // namespace verbeta
