// Gravação e leitura do arquivo de estado e do estado da interface.
#include "nucleo/servico/registros_json.h"

#include "nucleo/documento/documento_json.h"

namespace verbeta {

using json::Destino;
using json::EscritorJson;
using json::MesmoNome;

namespace {

// Writes the fields the interface sees; the estimate, document ID and message are left out when
// absent or empty, so readers get defaults for them.
void EscreverCamposLocais(EscritorJson& e, const TrabalhoLocal& t) {
  e.Membro("id"), e.Texto(t.ID);
  e.Membro("titulo"), e.Texto(t.Titulo);
  e.Membro("estado"), e.Texto(t.Estado);
  e.Membro("progresso"), e.Real(t.Progresso);
  // The comma operator writes the member name and its value within a single if.
  if (t.EstimativaS) e.Membro("estimativaS"), e.Real(*t.EstimativaS);
  if (!t.DocumentoID.empty()) e.Membro("documentoId"), e.Texto(t.DocumentoID);
  if (!t.Mensagem.empty()) e.Membro("mensagem"), e.Texto(t.Mensagem);
}

void Escrever(EscritorJson& e, const Limpeza& l) {
  e.InicioObjeto();
  e.Membro("servidor"), e.Texto(l.Servidor);
  e.Membro("id"), e.Texto(l.ID);
  e.FimObjeto();
}

// Unknown member names are skipped, so a file with extra fields still reads.
Destino DestinoDe(Limpeza& l) {
  return Destino::Objeto([&l](std::string_view n) {
    if (MesmoNome(n, "servidor")) return Destino::Texto(l.Servidor);
    if (MesmoNome(n, "id")) return Destino::Texto(l.ID);
    return Destino::Ignorar();
  });
}

// Every field written for a record is accepted here; a missing one keeps its default, e.g. no
// "remoto" leaves Remoto empty, which makes etapas prepare and upload again.
Destino DestinoDe(RegistroTrabalho& r) {
  return Destino::Objeto([&r](std::string_view n) {
    if (MesmoNome(n, "id")) return Destino::Texto(r.ID);
    if (MesmoNome(n, "titulo")) return Destino::Texto(r.Titulo);
    if (MesmoNome(n, "estado")) return Destino::Texto(r.Estado);
    if (MesmoNome(n, "progresso")) return Destino::Real(r.Progresso);
    if (MesmoNome(n, "estimativaS")) return Destino::Real(r.EstimativaS);
    if (MesmoNome(n, "documentoId")) return Destino::Texto(r.DocumentoID);
    if (MesmoNome(n, "mensagem")) return Destino::Texto(r.Mensagem);
    if (MesmoNome(n, "original")) return Destino::Texto(r.Original);
    if (MesmoNome(n, "novo")) return DestinoDe(r.Novo);
    if (MesmoNome(n, "remoto")) return Destino::Texto(r.Remoto);
    if (MesmoNome(n, "upload")) return DestinoDe(r.Upload);
    if (MesmoNome(n, "preparado")) return Destino::Texto(r.Preparado);
    if (MesmoNome(n, "midia")) return DestinoDe(r.Midia);
    if (MesmoNome(n, "documentoPasta")) return Destino::Texto(r.DocumentoPasta);
    if (MesmoNome(n, "servidor")) return Destino::Texto(r.Servidor);
    return Destino::Ignorar();
  });
}

}  // namespace

void Escrever(EscritorJson& e, const Configuracoes& c) {
  e.InicioObjeto();
  e.Membro("pastaDocumentos"), e.Texto(c.PastaDocumentos);
  e.Membro("servidor"), e.Texto(c.Servidor);
  e.Membro("ffmpeg"), e.Texto(c.Ffmpeg);
  e.Membro("ffprobe"), e.Texto(c.Ffprobe);
  e.FimObjeto();
}

void Escrever(EscritorJson& e, const TrabalhoLocal& t) {
  e.InicioObjeto();
  EscreverCamposLocais(e, t);
  e.FimObjeto();
}

// Local fields come first, then what is needed to resume; Upload is always written, even when no
// upload has started.
void Escrever(EscritorJson& e, const RegistroTrabalho& r) {
  e.InicioObjeto();
  EscreverCamposLocais(e, r);
  e.Membro("original"), e.Texto(r.Original);
  e.Membro("novo"), Escrever(e, r.Novo);
  if (!r.Remoto.empty()) e.Membro("remoto"), e.Texto(r.Remoto);
  e.Membro("upload"), Escrever(e, r.Upload);
  if (!r.Preparado.empty()) e.Membro("preparado"), e.Texto(r.Preparado);
  e.Membro("midia"), Escrever(e, r.Midia);
  e.Membro("documentoPasta"), e.Texto(r.DocumentoPasta);
  e.Membro("servidor"), e.Texto(r.Servidor);
  e.FimObjeto();
}

// Jobs here carry only TrabalhoLocal fields, so paths such as the original and prepared audio are
// not sent to the interface.
void Escrever(EscritorJson& e, const EstadoApp& estado) {
  e.InicioObjeto();
  e.Membro("trabalhos");
  e.InicioLista();
  for (const auto& t : estado.Trabalhos) Escrever(e, t);
  e.FimLista();
  e.Membro("configuracoes"), Escrever(e, estado.Configuracoes);
  e.Membro("desenvolvimento"), e.Booleano(estado.Desenvolvimento);
  e.Membro("servidorAdministrador"), e.Booleano(estado.ServidorAdministrador);
  e.FimObjeto();
}

void Escrever(EscritorJson& e, const ArquivoSelecionado& a) {
  e.InicioObjeto();
  e.Membro("id"), e.Texto(a.ID);
  e.Membro("nome"), e.Texto(a.Nome);
  e.FimObjeto();
}

Destino DestinoDe(Configuracoes& c) {
  return Destino::Objeto([&c](std::string_view n) {
    if (MesmoNome(n, "pastaDocumentos")) return Destino::Texto(c.PastaDocumentos);
    if (MesmoNome(n, "servidor")) return Destino::Texto(c.Servidor);
    if (MesmoNome(n, "ffmpeg")) return Destino::Texto(c.Ffmpeg);
    if (MesmoNome(n, "ffprobe")) return Destino::Texto(c.Ffprobe);
    return Destino::Ignorar();
  });
}

// The three top-level members are written in this order; DecodificarPersistencia matches them by
// name, not by position.
Resultado<std::string> CodificarPersistencia(const std::vector<RegistroTrabalho>& trabalhos,
                                              const Configuracoes& config, const std::vector<Limpeza>& limpezas) {
  EscritorJson e;
  e.InicioObjeto();
  e.Membro("trabalhos");
  e.InicioLista();
  for (const auto& r : trabalhos) Escrever(e, r);
  e.FimLista();
  e.Membro("config"), Escrever(e, config);
  e.Membro("limpezas");
  e.InicioLista();
  for (const auto& l : limpezas) Escrever(e, l);
  e.FimLista();
  e.FimObjeto();
  return e.Terminar();
}

// Unknown top-level members are ignored and missing lists leave empty vectors; ValorUnico rejects
// any text after the one JSON value.
Resultado<Persistencia> DecodificarPersistencia(std::string_view texto) {
  Persistencia p;
  auto destino = Destino::Objeto([&p](std::string_view n) {
    if (MesmoNome(n, "trabalhos")) return Destino::ListaDe(p.Trabalhos, [](RegistroTrabalho& r) { return DestinoDe(r); });
    if (MesmoNome(n, "config")) return DestinoDe(p.Config);
    if (MesmoNome(n, "limpezas")) return Destino::ListaDe(p.Limpezas, [](Limpeza& l) { return DestinoDe(l); });
    return Destino::Ignorar();
  });
  if (auto ok = json::LerJson(texto, std::move(destino), json::Extensao::ValorUnico); !ok) return Falha(ok.error());
  return p;
}

// The interface state is built through the same writer as the state file.
Resultado<std::string> CodificarEstado(const EstadoApp& estado) {
  EscritorJson e;
  Escrever(e, estado);
  return e.Terminar();
}

}  // namespace verbeta
