// O registro da instalação "sha256.json": o SHA-256 de cada arquivo instalado, pelo nome. Lógica pura.
//
// Forma: um objeto JSON compacto, um membro por arquivo (nome sem pasta → SHA-256 em hexadecimal
// minúsculo), ordenados por bytes; o registro não lista a si mesmo.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/base/erro.h"
#include "nucleo/midia/nomes_ferramentas.h"

namespace verbeta {

using RegistroFerramentas = std::map<std::string, std::string>;

std::string EscreverRegistro(const RegistroFerramentas& registro);

// O registro, quando o texto é um objeto JSON de textos com o membro do ffmpeg não vazio, o do ffprobe,
// e só nomes de arquivo sem pasta; nullopt em qualquer outro caso.
std::optional<RegistroFerramentas> LerRegistro(std::string_view texto, const NomesFerramentas& nomes);

}  // namespace verbeta
