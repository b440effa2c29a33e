// Sonda dos testes da janela: roda na página o JavaScript lido da entrada padrão e responde na saída padrão.
//
// Só a versão de desenvolvimento a liga, e só com VBT_SONDA=1: os testes sob Xvfb leem o estado do
// tocador e clicam na interface por ela. Cada linha da entrada é o corpo de uma função assíncrona
// (`return await ...` vale); cada resposta é uma linha JSON na ordem em que as chamadas terminam:
// {"ok":true,"valor":<valor em JSON>} ou {"ok":false,"erro":"<texto>"}. Roda no laço principal do GTK.
#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace verbeta {

void LigarSonda(WebKitWebView* visao);

}  // namespace verbeta
