// O armazenamento local da página guardado pela janela num arquivo, para valer de uma sessão à outra.
//
// A página vem de 127.0.0.1 numa porta livre a cada abertura: para o WebKit cada porta é outra origem, com o
// seu próprio localStorage vazio. A janela devolve à página, antes dos scripts dela, o que ela guardou na
// sessão anterior, e grava o arquivo a cada setItem.
#pragma once

#include <filesystem>

typedef struct _WebKitWebView WebKitWebView;

namespace verbeta {

void LigarArmazenamento(WebKitWebView* visao, const std::filesystem::path& arquivo);

}  // namespace verbeta
