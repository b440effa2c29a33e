// Pequenas operações de texto UTF-8 que várias partes do núcleo usam.
#pragma once

#include <string_view>

namespace verbeta {

// O texto sem o espaço em branco Unicode das duas pontas (tabulação, quebras, NBSP, U+2000–U+200A, U+3000...).
std::string_view AparaEspacosUnicode(std::string_view texto);

}  // namespace verbeta
