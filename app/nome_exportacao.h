// Nomes dos arquivos exportados: o nome sugerido no diálogo e a extensão garantida no caminho escolhido.
#pragma once

#include <string>
#include <string_view>

namespace verbeta {

// true para "docx", "srt" e "txt", exatamente em minúsculas.
bool FormatoExportacaoValido(std::string_view formato);

// O nome-base do documento sem um ".vbt" final (só nessa grafia), mais "." e o formato: "a1b2.vbt" → "a1b2.srt".
std::string NomePadraoExportacao(std::string_view caminhoDocumento, std::string_view formato);

// O caminho escolhido com "." e o formato no fim, a não ser que já termine nessa extensão (sem distinguir
// maiúsculas). A extensão começa no último "." depois da última "/" ou "\".
std::string CaminhoFinalExportacao(std::string_view escolhido, std::string_view formato);

}  // namespace verbeta
