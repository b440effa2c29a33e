// Consulta de um trabalho remoto até o fim e a remoção dele no serviço.
#include "nucleo/api/cliente.h"

namespace verbeta {

Resultado<Trabalho> Cliente::Acompanhar(const Ctx& ctx, const FnStatus& status, std::string_view id) const {
  const std::string caminho = "/v1/transcricoes/" + SegmentoUrl(id);
  for (;;) {
    Trabalho t;
    auto ok = JSON(ctx, "GET", caminho, {}, [&t] {
      t = Trabalho{};
      return DestinoDe(t);
    });
    if (!ok) return Falha(ok.error());
    if (status) status(t);
    if (t.Estado == "na_fila" || t.Estado == "processando") {
      if (auto p = pausar(ctx, intervalo); !p) return Falha(p.error());
      continue;
    }
    if (t.Estado == "pronto") {
      if (!t.Resultado) return Falha("O trabalho pronto não contém resultado.");
      return t;
    }
    if (t.Estado == "erro") {
      // Sem mensagem o usuário não veria nada: fica o texto geral.
      if (!t.Erro || t.Erro->Mensagem.empty()) return Falha("A transcrição não pôde ser concluída.");
      ErroAPI e = *t.Erro;
      e.Status = 0;
      return Falha(e.ComoErro());
    }
    return Falha("Estado de trabalho inválido.");
  }
}

Resultado<void> Cliente::Apagar(const Ctx& ctx, std::string_view id) const {
  auto r = JSON(ctx, "DELETE", "/v1/transcricoes/" + SegmentoUrl(id), {}, {});
  if (!r) {
    auto api = ErroAPI::De(r.error());
    if (api && api->Status == 404) return {};
  }
  return r;
}

}  // namespace verbeta
