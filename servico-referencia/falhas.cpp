// Leitura das regras de falha e o consumo delas, na ordem em que foram dadas.
#include "servico-referencia/falhas.h"

#include <charconv>

namespace verbeta::referencia {

namespace {

// Routes a rule may name. "*" is also the wildcard that Consumir matches against every route.
constexpr std::string_view kRotas[] = {"criar", "consultar", "parte", "concluir", "enviar", "status", "apagar", "*"};

bool Numero(std::string_view texto, std::int64_t& n) {
  auto [fim, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
  // The whole text must be decimal digits forming a non-negative int64. "25000" passes, while "",
  // "-1", "1.5" and "abc" fail because fim must reach the end.
  return !texto.empty() && ec == std::errc() && fim == texto.data() + texto.size() && n >= 0;
}

}  // namespace

Resultado<RegraFalha> LerRegraFalha(std::string_view texto) {
  auto invalida = [&] { return Falha("Regra de falha inválida: \"" + std::string(texto) + "\"."); };
  // The route is everything before the first ':'.
  auto p1 = texto.find(':');
  if (p1 == std::string_view::npos) return invalida();
  RegraFalha regra;
  regra.rota = texto.substr(0, p1);
  bool rotaConhecida = false;
  for (auto r : kRotas) rotaConhecida = rotaConhecida || r == regra.rota;
  if (!rotaConhecida) return invalida();

  std::string_view resto = texto.substr(p1 + 1);
  // If another ':' follows the action, the rest must be a count of at most 1,000,000. Otherwise
  // vezes keeps its default of 1.
  std::string_view acao = resto.substr(0, resto.find(':'));
  if (acao.size() < resto.size()) {
    std::int64_t vezes = 0;
    if (!Numero(resto.substr(acao.size() + 1), vezes) || vezes > 1000000) return invalida();
    regra.vezes = static_cast<int>(vezes);
  }
  std::string_view nome = acao.substr(0, acao.find('='));
  std::string_view argumento = nome.size() < acao.size() ? acao.substr(nome.size() + 1) : std::string_view{};
  // This distinguishes "lento" from "lento=" and lets "derrubar" go without an argument.
  // "derrubar=" with an empty argument fails Numero.
  bool temArgumento = nome.size() < acao.size();
  std::int64_t n = 0;
  if (nome == "vazio" && !temArgumento) {
    regra.acao = AcaoFalha::Vazio;
  } else if (nome == "html" && !temArgumento) {
    regra.acao = AcaoFalha::Html;
  } else if (nome == "cortado" && !temArgumento) {
    regra.acao = AcaoFalha::Cortado;
  } else if (nome == "erro" && !temArgumento) {
    regra.acao = AcaoFalha::ErroTrabalho;
  } else if (nome == "lento" && Numero(argumento, n)) {
    regra.acao = AcaoFalha::Lento;
    regra.valor = n;
  } else if (nome == "derrubar" && (!temArgumento || Numero(argumento, n))) {
    regra.acao = AcaoFalha::Derrubar;
    regra.valor = n;
  } else if (!temArgumento && Numero(nome, n) && nome.size() == 3 && n >= 200 && n <= 599) {
    regra.acao = AcaoFalha::Status;
    regra.status = static_cast<int>(n);
  } else {
    return invalida();
  }
  return regra;
}

void Falhas::Acrescentar(RegraFalha regra) {
  std::lock_guard trava(mu_);
  regras_.push_back(std::move(regra));
}

void Falhas::Limpar() {
  std::lock_guard trava(mu_);
  regras_.clear();
}

std::optional<RegraFalha> Falhas::Consumir(std::string_view rota, bool criandoTrabalho) {
  std::lock_guard trava(mu_);
  for (auto it = regras_.begin(); it != regras_.end(); ++it) {
    if (it->rota != rota && it->rota != "*") continue;
    // ErroTrabalho rules match only when creating a job, and every other rule only when not.
    if ((it->acao == AcaoFalha::ErroTrabalho) != criandoTrabalho) continue;
    RegraFalha regra = *it;
    // The copy is taken before the erase. vezes 0 is never decremented, so such a rule stays. A
    // count reaching zero removes the rule, and the immediate return means the invalidated
    // iterator is never used.
    if (it->vezes > 0 && --it->vezes == 0) regras_.erase(it);
    return regra;
  }
  return std::nullopt;
}

}  // namespace verbeta::referencia
