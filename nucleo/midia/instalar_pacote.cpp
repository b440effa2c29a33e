// InstalarPacote: confere o ZIP, extrai o que é levado numa pasta de preparo e a troca pela instalação.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>
#include <vector>

#include "nucleo/base/arquivo.h"
#include "nucleo/base/id.h"
#include "nucleo/base/sha256.h"
#include "nucleo/documento/gravar_atomico.h"
#include "nucleo/midia/ferramentas.h"
#include "nucleo/midia/nomes_ferramentas.h"
#include "nucleo/midia/registro_ferramentas.h"

namespace verbeta {

namespace {

// Size limit per entry, 300ULL << 20 = 300 MiB, checked against the size declared in the ZIP and
// against the bytes actually copied.
constexpr zip_uint64_t kMaxEntrada = 300ULL << 20;

Erro ErroZip(zip_error_t* erro) { return Erro::Sistema(zip_error_strerror(erro)); }

// A pasta de preparo, apagada com o que tiver, a menos que tenha virado a instalação.
class PastaPreparo {
 public:
  // Creates a mode-0700 directory with a random name prefixed "ffmpeg-instalar-" under pai; the
  // lambda reports failure as the errno from mkdir and success as 0.
  static Resultado<PastaPreparo> Criar(const std::filesystem::path& pai) {
    auto criada = CriarComNomeAleatorio(pai, "ffmpeg-instalar-", "", "mkdir", [](const std::filesystem::path& p) {
      return ::mkdir(p.c_str(), 0700) == 0 ? 0 : errno;
    });
    if (!criada) return Falha(criada.error());
    return PastaPreparo(*criada);
  }
  // Clearing the source's path means only one object removes the directory.
  PastaPreparo(PastaPreparo&& outra) noexcept : caminho_(std::move(outra.caminho_)) { outra.caminho_.clear(); }
  // Removal errors are ignored through ec, because a destructor has no way to report them.
  ~PastaPreparo() {
    std::error_code ec;
    if (!caminho_.empty()) std::filesystem::remove_all(caminho_, ec);
  }
  const std::filesystem::path& caminho() const { return caminho_; }
  // Called after the rename, so that the destructor does not delete the new installation.
  void Entregue() { caminho_.clear(); }

 private:
  explicit PastaPreparo(std::filesystem::path caminho) : caminho_(std::move(caminho)) {}
  std::filesystem::path caminho_;
};

// Copia até 300 MiB da entrada descomprimida; a libzip confere o CRC ao chegar ao fim dela.
Resultado<void> ExtrairEntrada(const Ctx& ctx, zip_t* zip, zip_uint64_t indice, const std::filesystem::path& destino,
                               mode_t modo) {
  // zip_fclose closes the entry on every return path.
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entrada(zip_fopen_index(zip, indice, 0), zip_fclose);
  if (!entrada) return Falha(ErroZip(zip_get_error(zip)));
  int fd = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, modo);
  if (fd < 0) return Falha(ErroSistema(errno, "open", destino.string()));
  std::vector<char> bloco(1 << 20);
  zip_uint64_t copiados = 0;
  Resultado<void> resultado;
  // The loop ends on cancellation, a read or write error, end of entry, or once copiados reaches
  // the limit.
  while (resultado && copiados < kMaxEntrada) {
    if (auto ok = ctx->Verificar(); !ok) {
      resultado = ok;
      break;
    }
    auto pedir = static_cast<zip_uint64_t>(bloco.size());
    // Example: with 299.5 MiB already copied, the 1 MiB request shrinks to 0.5 MiB, so the limit
    // is never passed.
    if (pedir > kMaxEntrada - copiados) pedir = kMaxEntrada - copiados;
    zip_int64_t n = zip_fread(entrada.get(), bloco.data(), pedir);
    if (n < 0) {
      resultado = Falha(ErroZip(zip_file_get_error(entrada.get())));
    } else if (n == 0) {
      break;
    } else {
      resultado = EscreverTudo(fd, std::string_view(bloco.data(), static_cast<std::size_t>(n)), destino);
      copiados += static_cast<zip_uint64_t>(n);
    }
  }
  // A close error is only reported when nothing failed earlier, so the first error is the one
  // returned.
  if (::close(fd) != 0 && resultado) resultado = Falha(ErroSistema(errno, "close", destino.string()));
  return resultado;
}

}  // namespace

Resultado<void> InstalarPacote(const Ctx& ctx, const std::filesystem::path& arquivo,
                               const std::filesystem::path& pastaFerramentas, std::string_view sha256) {
  // The package's SHA-256 is checked before anything is extracted.
  if (auto ok = ConferirPacote(ctx, arquivo, sha256); !ok) return ok;

  // Aberto aqui com "e" (O_CLOEXEC), para não vazar para um programa iniciado ao mesmo tempo: zip_open e
  // zip_fdopen abrem ou duplicam descritores sem essa marca.
  std::FILE* arquivoZip = std::fopen(arquivo.c_str(), "rbe");
  if (!arquivoZip) return Falha(ErroSistema(errno, "open", arquivo.string()));
  zip_error_t erro;
  zip_error_init(&erro);
  // Once the source has been created it owns arquivoZip, which is why the failure path frees only
  // one of the two.
  zip_source_t* fonte = zip_source_filep_create(arquivoZip, 0, -1, &erro);
  zip_t* aberto = fonte ? zip_open_from_source(fonte, ZIP_RDONLY, &erro) : nullptr;
  if (!aberto) {
    Erro e = ErroZip(&erro);
    zip_error_fini(&erro);
    if (fonte) zip_source_free(fonte);  // também fecha o arquivo
    else std::fclose(arquivoZip);
    return Falha(e);
  }
  zip_error_fini(&erro);
  // zip_discard closes the archive without writing anything back to it.
  std::unique_ptr<zip_t, decltype(&zip_discard)> zip(aberto, zip_discard);

  // Staging is created beside pastaFerramentas, in the same parent, because rename(2) fails with
  // EXDEV across filesystems.
  auto preparo = PastaPreparo::Criar(pastaFerramentas.parent_path());
  if (!preparo) return Falha(preparo.error());

  RegistroFerramentas registro;
  const zip_int64_t total = zip_get_num_entries(zip.get(), 0);
  // Entries with no name, or that ArquivoDaEntrada does not map to a platform file, are skipped; a
  // declared size over the limit rejects the whole package.
  for (zip_int64_t i = 0; i < total; ++i) {
    const auto indice = static_cast<zip_uint64_t>(i);
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(zip.get(), indice, 0, &info) != 0) return Falha(ErroZip(zip_get_error(zip.get())));
    if (!(info.valid & ZIP_STAT_NAME)) continue;
    auto nome = ArquivoDaEntrada(info.name, kNomesPlataforma);
    if (!nome) continue;
    if ((info.valid & ZIP_STAT_SIZE) && info.size > kMaxEntrada) return Falha("Pacote de mídia inválido.");

    const auto destino = preparo->caminho() / *nome;
    // Os programas precisam ser executáveis; o resto só é lido.
    const mode_t modo = EhPrograma(*nome, kNomesPlataforma) ? 0700 : 0600;
    if (auto ok = ExtrairEntrada(ctx, zip.get(), indice, destino, modo); !ok) return ok;
    // The digest is taken from the extracted file on disk; if a name repeats, O_TRUNC and the map
    // assignment leave the later entry's content and hash.
    auto sha = shaArquivo(ctx, destino);
    if (!sha) return Falha(sha.error());
    registro[*nome] = *sha;
  }

  // Both ffmpeg and ffprobe must be present, or nothing is replaced.
  if (!registro.contains(std::string(kNomesPlataforma.ffmpeg)) ||
      !registro.contains(std::string(kNomesPlataforma.ffprobe)))
    return Falha("O pacote não contém os leitores necessários.");
  // The registry is written inside staging, so the rename moves it along with the programs.
  if (auto ok = GravarAtomico(preparo->caminho() / kRegistroFerramentas, EscreverRegistro(registro)); !ok) return ok;
  // Último ponto de volta: daqui em diante a instalação antiga é trocada.
  if (auto ok = ctx->Verificar(); !ok) return ok;

  std::error_code ec;
  // The old directory is removed first because rename(2) onto a non-empty directory fails.
  std::filesystem::remove_all(pastaFerramentas, ec);
  if (ec) return Falha(ErroSistema(ec.value(), "remove", pastaFerramentas.string()));
  if (::rename(preparo->caminho().c_str(), pastaFerramentas.c_str()) != 0)
    return Falha(ErroSistema(errno, "rename", pastaFerramentas.string()));
  preparo->Entregue();
  return {};
}

}  // namespace verbeta
