// Remoção das sobras antigas da pasta de dados e das pastas de documentos.
#include "nucleo/servico/sobras.h"

#include <string_view>
#include <system_error>

namespace verbeta {

namespace fs = std::filesystem;

namespace {

bool Antigo(const fs::directory_entry& entrada, fs::file_time_type inicio) {
  std::error_code ec;
  auto quando = entrada.last_write_time(ec);
  return !ec && quando < inicio;
}

// Percorre a pasta sem seguir links; `remover` decide pelo nome e pelo tipo (já sem links).
template <class F>
void Percorrer(const fs::path& pasta, F remover) {
  std::error_code ec;
  fs::directory_iterator it(pasta, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code ecTipo;
    auto tipo = it->symlink_status(ecTipo).type();
    if (ecTipo) continue;
    remover(*it, it->path().filename().string(), tipo);
  }
}

}  // namespace

void RemoverSobras(const fs::path& dados, const std::vector<fs::path>& pastasDocumentos,
                   const std::set<std::string>& emUso, fs::file_time_type inicio) {
  auto temporario = [&](const fs::directory_entry& e, std::string_view nome, fs::file_type tipo) {
    if (tipo != fs::file_type::regular || !nome.starts_with(".vbt-") || !Antigo(e, inicio)) return;
    std::error_code ec;
    fs::remove(e.path(), ec);
  };
  Percorrer(dados, [&](const fs::directory_entry& e, std::string_view nome, fs::file_type tipo) {
    const bool pastaDeSobra = tipo == fs::file_type::directory &&
                              ((nome.starts_with("audio-") && !emUso.contains(std::string(nome))) ||
                               nome.starts_with("ffmpeg-instalar-"));
    const bool arquivoDeSobra = tipo == fs::file_type::regular &&
                                (nome.starts_with(".vbt-") || (nome.starts_with("ffmpeg-download-") &&
                                                               nome.ends_with(".zip")));
    if (!(pastaDeSobra || arquivoDeSobra) || !Antigo(e, inicio)) return;
    std::error_code ec;
    fs::remove_all(e.path(), ec);
  });
  for (const auto& pasta : pastasDocumentos) Percorrer(pasta, temporario);
  Percorrer(dados / "picos", temporario);
}

}  // namespace verbeta
