// A junção das respostas das peças: deslocamento dos tempos, ids em ordem e falantes unidos pelo nome.
#include "servico-referencia/juntar_pecas.h"

#include <algorithm>
#include <map>
#include <string>

namespace verbeta::referencia {

ResultadoTranscricao JuntarPecas(const std::vector<RespostaPeca>& pecas) {
  ResultadoTranscricao junto;
  junto.Falantes.emplace();
  junto.Segmentos.emplace();
  std::map<std::string, std::string> idDoNome;  // nome do falante → id no resultado junto
  auto falanteJunto = [&](const std::string& nome, const std::string& sigla) {
    auto [it, novo] = idDoNome.try_emplace(nome);
    if (novo) {
      it->second = "F" + std::to_string(junto.Falantes->size() + 1);
      junto.Falantes->push_back(Falante{it->second, nome, sigla});
    }
    return it->second;
  };

  double ultimoInicio = 0;
  for (const auto& peca : pecas) {
    std::map<std::string, std::string> idDaPeca;  // id na resposta da peça → id no resultado junto
    if (peca.resultado.Falantes) {
      for (const auto& f : *peca.resultado.Falantes)
        idDaPeca.try_emplace(f.ID, falanteJunto(f.Nome.empty() ? f.ID : f.Nome, f.Sigla));
    }
    if (!peca.resultado.Segmentos) continue;
    for (const auto& s : *peca.resultado.Segmentos) {
      Segmento novo = s;
      novo.ID = "s" + std::to_string(junto.Segmentos->size() + 1);
      if (!s.FalanteID.empty()) {
        auto it = idDaPeca.find(s.FalanteID);
        novo.FalanteID = it != idDaPeca.end() ? it->second : falanteJunto(s.FalanteID, "");
      }
      novo.Inicio = std::max({peca.inicioS + s.Inicio, peca.inicioS, ultimoInicio});
      novo.Fim = std::max(peca.inicioS + s.Fim, novo.Inicio);
      ultimoInicio = novo.Inicio;
      for (auto& p : novo.Palavras) {
        p.Inicio = std::max(peca.inicioS + p.Inicio, peca.inicioS);
        p.Fim = std::max(peca.inicioS + p.Fim, p.Inicio);
      }
      junto.Segmentos->push_back(std::move(novo));
    }
  }
  return junto;
}

}  // namespace verbeta::referencia
