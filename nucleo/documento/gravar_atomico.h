// GravarAtomico: grava um arquivo inteiro de modo que o destino tenha os bytes novos ou fique como estava.
//
// Escreve num temporário ".vbt-<número>" na mesma pasta (0600), sincroniza, fecha e renomeia sobre o
// destino; em qualquer falha o temporário é apagado e o destino não muda. Cria a pasta (0700) se faltar.
// Não trava nada: quem não pode intercalar gravações no mesmo arquivo as serializa.
#pragma once

#include <filesystem>
#include <string_view>

#include "nucleo/base/erro.h"

namespace verbeta {

Resultado<void> GravarAtomico(const std::filesystem::path& destino, std::string_view bytes);

}  // namespace verbeta
