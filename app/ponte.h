// A ponte: chama um método do App pelo nome, com os argumentos numa lista JSON, e devolve a resposta JSON.
//
// Resposta: {"ok":true,"valor":<resultado ou null>} ou {"ok":false,"mensagem":"<texto>"}. Um corpo que não
// é uma lista com os argumentos certos dá uma mensagem clara e não muda nada. Thread-safe como o App.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace verbeta {

// Para escrever a resposta em partes: cada parte na ordem; false quando o cliente não a recebe mais.
using EscritaPonte = std::function<bool(std::string_view parte)>;

// Uma resposta pronta em `texto` ou, num resultado grande (um documento aberto), escrita aos poucos por
// `emPartes` enquanto é gravada, sem montar o texto inteiro na memória; emPartes responde false se a escrita falhou.
struct RespostaPonte {
  std::string texto;
  std::function<bool(const EscritaPonte& escrever)> emPartes;
};

RespostaPonte ResponderPonte(App& app, std::string_view metodo, std::string_view corpo);

// A mesma resposta, inteira num texto.
std::string ChamarPonte(App& app, std::string_view metodo, std::string_view corpo);

}  // namespace verbeta
