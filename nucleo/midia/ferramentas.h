// Provisionamento do ffmpeg e do ffprobe: download do pacote fixado, verificação e instalação na pasta
// de dados, conferida de novo a cada uso.
//
// Pasta de dados: "ffmpeg-9.0.2" (a instalação, plana, com o registro "sha256.json"); durante o trabalho,
// "ffmpeg-download-<números>.zip" e "ffmpeg-instalar-<números>", apagados em toda saída. Uma falha antes
// de apagar a instalação antiga a deixa como estava.
// Roda no fio do trabalho: duas instalações nunca correm juntas no processo. O progresso é chamado nesse
// fio, a cada bloco gravado.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"

namespace verbeta {

struct Ferramentas {
  std::filesystem::path Ffmpeg;
  std::filesystem::path Ffprobe;
  bool operator==(const Ferramentas&) const = default;
};

// O pacote das ferramentas: endereço, SHA-256 (64 dígitos hexadecimais minúsculos) e tamanho em bytes.
struct PacoteFerramentas {
  std::string Endereco;
  std::string SHA256;
  std::int64_t Tamanho = 0;
  bool Fixado() const { return !Endereco.empty(); }
};

// O pacote fixado nesta compilação; vazio quando nenhum foi fixado.
PacoteFerramentas PacoteFixado();

// As ferramentas prontas para uso: as do pacote fixado, instaladas na primeira vez; sem pacote fixado,
// as do sistema (FerramentasDoSistema).
Resultado<Ferramentas> BaixarFerramentas(const Ctx& ctx, const std::filesystem::path& pastaDados,
                                         const std::function<void(double)>& progresso);
// O mesmo com o pacote dado.
Resultado<Ferramentas> BaixarFerramentas(const PacoteFerramentas& pacote, const Ctx& ctx,
                                         const std::filesystem::path& pastaDados,
                                         const std::function<void(double)>& progresso);

// O ffmpeg e o ffprobe do PATH, conferidos rodando cada um; falha: "Preparador de áudio indisponível."
Resultado<Ferramentas> FerramentasDoSistema(const Ctx& ctx);

// True quando o registro da pasta é válido e todo arquivo listado existe e tem o SHA-256 registrado
// (false também quando o contexto foi cancelado no meio).
bool ConferirInstalado(const Ctx& ctx, const std::filesystem::path& pastaFerramentas);

// Confere o pacote baixado, extrai os programas, as bibliotecas e a licença, grava o registro e troca a
// instalação antiga pela nova. O cancelamento é visto a cada bloco conferido ou extraído e deixa a
// instalação antiga como estava.
Resultado<void> InstalarPacote(const Ctx& ctx, const std::filesystem::path& arquivo,
                               const std::filesystem::path& pastaFerramentas, std::string_view sha256);

// Sucesso quando o SHA-256 do arquivo é exatamente o esperado.
Resultado<void> ConferirPacote(const Ctx& ctx, const std::filesystem::path& arquivo, std::string_view sha256);

}  // namespace verbeta
