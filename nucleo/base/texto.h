// Pequenas operações de texto UTF-8 que várias partes do núcleo usam.
#pragma once

#include <string>
#include <string_view>

namespace verbeta {

// O texto sem o espaço em branco Unicode das duas pontas (tabulação, quebras, NBSP, U+2000–U+200A, U+3000...).
std::string_view AparaEspacosUnicode(std::string_view texto);

// Só as letras ASCII A–Z passam a minúsculas; os demais bytes ficam como estão.
std::string MinusculasAscii(std::string_view texto);
// Igualdade sem distinguir maiúsculas ASCII (nomes de cabeçalhos e de membros JSON).
bool IguaisSemCaixaAscii(std::string_view a, std::string_view b);

}  // namespace verbeta
