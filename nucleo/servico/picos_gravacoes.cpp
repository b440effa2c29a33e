// PicosGravacoes: fila, fio de fundo, validade dos picos guardados e a gravação atômica de cada arquivo.
#include "nucleo/servico/picos_gravacoes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "nucleo/base/sha256.h"
#include "nucleo/documento/gravar_atomico.h"
#include "nucleo/midia/midia_servico.h"

namespace verbeta {

namespace {

constexpr const char* kNaoEncontrada = "A gravação deste documento não foi encontrada neste computador.";
constexpr const char* kNaoGuardou = "Não foi possível guardar a forma de onda na pasta de dados.";

bool Hex64(const std::string& texto) {
  return texto.size() == 64 &&
         std::ranges::all_of(texto, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// O nome do arquivo de picos nunca vem cru do documento: um texto qualquer de 64 bytes (o documento só confere o
// tamanho) poderia levar "/" ou "..".
std::string Chave(const std::string& sha256) {
  if (Hex64(sha256)) return sha256;
  Sha256 resumo;
  resumo.Acrescentar(sha256.data(), sha256.size());
  return resumo.Hex();
}

// Sem seguir links, como o endpoint de áudio: o que ele não serve não vira forma de onda.
bool ArquivoComum(const std::filesystem::path& caminho, struct stat& st) {
  return ::lstat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool MaisNovoOuIgual(const struct stat& a, const struct stat& b) {
  if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
  return a.st_mtim.tv_nsec >= b.st_mtim.tv_nsec;
}

// Picos guardados depois da última mudança da gravação.
bool Validos(const std::filesystem::path& picos, const std::filesystem::path& gravacao) {
  struct stat p{}, g{};
  return ArquivoComum(picos, p) && ArquivoComum(gravacao, g) && MaisNovoOuIgual(p, g);
}

}  // namespace

PicosGravacoes::PicosGravacoes(const Ctx& pai, std::filesystem::path pasta, Ffmpeg ffmpeg)
    : ctx_(Contexto::Filho(pai)), pasta_(std::move(pasta)), ffmpeg_(std::move(ffmpeg)) {}

// O fio parado na fila só acorda aqui: fechar a sessão sem destruí-la não tem o que interromper, e um cálculo em
// curso já morre com o cancelamento do contexto.
PicosGravacoes::~PicosGravacoes() {
  ctx_->Cancelar();
  std::thread fio;
  {
    std::lock_guard trava(mu_);
    cv_.notify_all();
    fio.swap(fio_);
  }
  if (fio.joinable()) fio.join();
}

std::filesystem::path PicosGravacoes::Arquivo(const std::string& sha256) const {
  return pasta_ / (Chave(sha256) + ".vbp");
}

void PicosGravacoes::enfileirarLocked(const std::string& chave, const std::filesystem::path& gravacao) {
  estados_[chave] = Entrada{Estado::NaFila, gravacao, {}};
  fila_.push_back(chave);
  if (!fio_.joinable() && !ctx_->Cancelado()) fio_ = std::thread([this] { trabalhar(); });
  cv_.notify_one();
}

void PicosGravacoes::Pedir(const std::string& sha256, const std::filesystem::path& gravacao) {
  const std::string chave = Chave(sha256);
  const bool validos = Validos(Arquivo(chave), gravacao);
  std::lock_guard trava(mu_);
  auto it = estados_.find(chave);
  if (it != estados_.end() && it->second.estado != Estado::Falhou) return;
  if (validos) {
    if (it != estados_.end()) estados_.erase(it);
    return;
  }
  enfileirarLocked(chave, gravacao);
}

PicosGravacoes::Consulta PicosGravacoes::Consultar(const std::string& sha256, const std::filesystem::path& gravacao) {
  struct stat st{};
  if (!ArquivoComum(gravacao, st)) return {Consulta::Tipo::Indisponivel, {}, kNaoEncontrada};
  const std::string chave = Chave(sha256);
  const auto arquivo = Arquivo(chave);
  const bool validos = Validos(arquivo, gravacao);
  std::lock_guard trava(mu_);
  if (auto it = estados_.find(chave); it != estados_.end()) {
    if (it->second.estado == Estado::Falhou) return {Consulta::Tipo::Indisponivel, {}, it->second.motivo};
    return {Consulta::Tipo::Calculando, {}, {}};
  }
  if (validos) return {Consulta::Tipo::Prontos, arquivo, {}};
  enfileirarLocked(chave, gravacao);
  return {Consulta::Tipo::Calculando, {}, {}};
}

void PicosGravacoes::trabalhar() {
  for (;;) {
    std::string chave;
    std::filesystem::path gravacao;
    {
      std::unique_lock trava(mu_);
      cv_.wait(trava, [&] { return !fila_.empty() || ctx_->Cancelado(); });
      if (ctx_->Cancelado()) return;
      chave = std::move(fila_.front());
      fila_.pop_front();
      auto& entrada = estados_[chave];
      entrada.estado = Estado::Calculando;
      gravacao = entrada.gravacao;
    }
    auto feito = calcular(chave, gravacao);
    std::lock_guard trava(mu_);
    if (feito) {
      estados_.erase(chave);
    } else if (feito.error().cancelado()) {
      return;
    } else {
      estados_[chave] = Entrada{Estado::Falhou, gravacao, feito.error().texto()};
    }
  }
}

Resultado<void> PicosGravacoes::calcular(const std::string& chave, const std::filesystem::path& gravacao) {
  const auto arquivo = Arquivo(chave);
  if (Validos(arquivo, gravacao)) return {};
  struct stat antes{};
  if (!ArquivoComum(gravacao, antes)) return Falha(kNaoEncontrada);
  auto ffmpeg = ffmpeg_(ctx_);
  if (!ffmpeg) return Falha(ffmpeg.error());
  auto picos = MidiaServico{*ffmpeg, {}}.CalcularPicos(ctx_, gravacao);
  if (!picos) return Falha(picos.error());
  if (auto ok = GravarAtomico(arquivo, *picos); !ok) {
    if (auto cancelado = ctx_->Verificar(); !cancelado) return cancelado;
    return Falha(kNaoGuardou);
  }
  // Uma gravação com data no futuro (relógio de câmera adiantado) deixaria os picos sempre "velhos": eles recebem
  // a data dela.
  struct stat guardado{};
  if (ArquivoComum(arquivo, guardado) && !MaisNovoOuIgual(guardado, antes)) {
    const timespec datas[2] = {antes.st_mtim, antes.st_mtim};
    ::utimensat(AT_FDCWD, arquivo.c_str(), datas, 0);
  }
  return {};
}

}  // namespace verbeta
