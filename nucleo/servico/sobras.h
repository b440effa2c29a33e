// Sobras de um fechamento abrupto: pastas "audio-*" de extrações interrompidas, temporários ".vbt-*" e os do
// download e da instalação das ferramentas.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace verbeta {

// Remove, na pasta de dados, as pastas "audio-*" cujo nome não está em `emUso` (as pastas dos áudios
// preparados dos trabalhos), os arquivos ".vbt-*" e "ffmpeg-download-*.zip" e as pastas "ffmpeg-instalar-*";
// em cada pasta de documentos e na pasta "picos" da pasta de dados, os arquivos ".vbt-*".
// Só sai o que é anterior a `inicio` (o começo da sessão); links simbólicos e o que não casa com os nomes
// ficam. Falhas são ignoradas: a limpeza é só de espaço.
void RemoverSobras(const std::filesystem::path& dados, const std::vector<std::filesystem::path>& pastasDocumentos,
                   const std::set<std::string>& emUso, std::filesystem::file_time_type inicio);

}  // namespace verbeta
