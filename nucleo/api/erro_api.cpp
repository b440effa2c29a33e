// O corpo de erro do serviço e a regra de repetição.
#include "nucleo/api/erro_api.h"

namespace verbeta {

std::optional<ErroAPI> ErroAPI::De(const Erro& erro) {
  if (erro.tipo() != TipoErro::Servico) return std::nullopt;
  return ErroAPI{erro.codigo(), erro.texto(), erro.status()};
}

bool repetivel(const Erro& erro) {
  auto api = ErroAPI::De(erro);
  if (!api) return true;
  return api->Status >= 500 || api->Status == 429;
}

json::Destino DestinoDe(ErroAPI& e) {
  return json::Destino::Objeto([&e](std::string_view n) {
    if (json::MesmoNome(n, "codigo")) return json::Destino::Texto(e.Codigo);
    if (json::MesmoNome(n, "mensagem")) return json::Destino::Texto(e.Mensagem);
    return json::Destino::Ignorar();
  });
}

ErroAPI ErroDoCorpo(std::string_view corpo, int status, std::string_view mensagemPadrao) {
  ErroAPI lido;
  // Um membro de tipo errado não apaga os outros; um corpo que não é JSON (cortado no limite, por exemplo)
  // não diz nada confiável.
  auto ok = json::LerJson(corpo, json::Destino::Objeto([&lido](std::string_view n) {
    if (json::MesmoNome(n, "erro")) return DestinoDe(lido);
    return json::Destino::Ignorar();
  }), json::Extensao::PrimeiroValor, json::TiposErrados::Ignorados);
  if (!ok) lido = ErroAPI{};
  lido.Status = status;
  if (lido.Mensagem.empty()) lido.Mensagem = mensagemPadrao;
  return lido;
}

}  // namespace verbeta
