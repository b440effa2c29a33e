// A janela de desenvolvimento com a sonda (VBT_SONDA=1) vista pelos testes: JavaScript rodado na página.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "shell/processo_teste.h"

namespace verbeta::teste {

// Cada chamada roda o corpo de uma função assíncrona na página e devolve o valor.
class Sonda {
 public:
  explicit Sonda(Processo& janela) : janela_(janela) {}

  rapidjson::Document Rodar(std::string js, std::chrono::milliseconds prazo = std::chrono::seconds(10)) {
    rapidjson::Document valor;
    std::replace(js.begin(), js.end(), '\n', ' ');  // uma linha por chamada
    auto linha = janela_.Escrever(js + "\n") ? janela_.Linha(prazo) : std::nullopt;
    rapidjson::Document r;
    if (!linha || r.Parse(linha->c_str()).HasParseError() || !r.IsObject() || !r.HasMember("ok")) {
      ADD_FAILURE() << "a sonda não respondeu a: " << js << "\n" << linha.value_or("");
    } else if (!r["ok"].GetBool()) {
      ADD_FAILURE() << "JavaScript falhou: " << r["erro"].GetString() << "\nem: " << js;
    } else {
      valor.CopyFrom(r["valor"], valor.GetAllocator());
    }
    return valor;
  }

  // Repete `js` até ele devolver true; false quando o prazo passa.
  bool Esperar(const std::string& js, std::chrono::milliseconds prazo) {
    const auto fim = std::chrono::steady_clock::now() + prazo;
    do {
      auto v = Rodar(js);
      if (v.IsBool() && v.GetBool()) return true;
      if (::testing::Test::HasFailure()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < fim);
    return false;
  }

  // Repete `js` até ele devolver um objeto (a página pode ainda não estar pronta: o js devolve null) e devolve esse
  // objeto; com o prazo vencido ou uma falha, o último valor.
  rapidjson::Document EsperarObjeto(const std::string& js, std::chrono::milliseconds prazo,
                                    std::chrono::milliseconds prazoPorChamada = std::chrono::seconds(10)) {
    const auto fim = std::chrono::steady_clock::now() + prazo;
    for (;;) {
      auto v = Rodar(js, prazoPorChamada);
      if (v.IsObject() || ::testing::Test::HasFailure() || std::chrono::steady_clock::now() >= fim) return v;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }

  // Estado de um elemento de áudio da página, para as mensagens de falha.
  std::string Tocador(const std::string& elemento = "window.tocador") {
    auto v = Rodar("const a = " + elemento + R"(;
      return a ? JSON.stringify({tempo: a.currentTime, duracao: a.duration, pausado: a.paused, fim: a.ended,
                                 erro: a.error && a.error.code, pronto: a.readyState}) : 'sem tocador';)");
    return v.IsString() ? v.GetString() : "?";
  }

 private:
  Processo& janela_;
};

// Clica no botão cujo texto casa com a expressão: o caminho que o usuário faz.
inline std::string Clicar(const std::string& expressao) {
  return "const b = [...document.querySelectorAll('button')].find((b) => " + expressao +
         ".test(b.textContent.trim())); if (!b) throw new Error('sem o botão " + expressao + "'); b.click(); return true;";
}

}  // namespace verbeta::teste
