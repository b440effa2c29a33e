// Construção dos documentos de exemplo.
#include "testes/suporte/documentos.h"

#include <string>

namespace verbeta::teste {

Documento DocumentoValido() {
  Documento d;
  d.Versao = 1;
  d.ID = "doc_1";
  d.Titulo = "Audiência de instrução";
  d.CriadoEm = d.AtualizadoEm = "2025-03-04T12:05:09.5Z";
  d.Modelo = "juridico";
  d.Idioma = "pt-BR";
  d.Midia = Midia{"audiencia.mp3", 93.5, std::string(64, 'a')};
  d.Metadados = MapaTexto{{"processo", "0001234-56.2025.8.26.0100"}, {"Vara", "1ª Vara"}};
  d.Vocabulario = std::vector<std::string>{"habeas corpus"};
  d.Falantes = std::vector<Falante>{{"f1", "Juíza", "J"}, {"f2", "Testemunha", ""}};
  // s2 starts and ends at 2.5 and has empty text, no words and its last field true. The second
  // word of s1 has no confidence.
  d.Segmentos = std::vector<Segmento>{
      {"s1", "f1", 0, 2.5, "Bom dia.", {{"Bom", 0, 1, 0.9}, {"dia.", 1, 2.5, std::nullopt}}, false},
      {"s2", "f2", 2.5, 2.5, "", {}, true},
      {"s3", "f1", 3, 7.25, "Pode <começar> & falar.", {}, false},
  };
  return d;
}

// Segment i runs from 4·i to 4·i + 3.75 seconds, so segments never overlap. The media lasts
// 4·falas + 1 seconds: 41 s for 10 falas.
Documento DocumentoGrande(std::size_t falas) {
  Documento d = DocumentoValido();
  d.Midia.DuracaoS = static_cast<double>(falas) * 4.0 + 1;
  // emplace replaces the three segments from DocumentoValido, so only the generated ones remain.
  auto& segmentos = d.Segmentos.emplace();
  segmentos.reserve(falas);
  static const char* kPalavras[] = {"então", "o", "senhor", "confirma", "que", "estava", "presente", "naquela",
                                    "noite", "quando", "tudo", "aconteceu", "na", "rua", "principal"};
  for (std::size_t i = 0; i < falas; ++i) {
    Segmento s;
    s.ID = "seg-" + std::to_string(i);
    s.FalanteID = i % 2 ? "f1" : "f2";
    s.Inicio = static_cast<double>(i) * 4.0;
    s.Fim = s.Inicio + 3.75;
    // Gives 6, 7, 8 or 9 words, repeating every four segments, for an average of 7.5.
    std::size_t n = 6 + i % 4;
    for (std::size_t k = 0; k < n; ++k) {
      const char* w = kPalavras[(i + k) % 15];
      // The last word (k = 8) ends at 8·0.4123 + 0.3871 = 3.6855 s, inside the 3.75 s segment.
      // Confidence is 0.50 to 0.99, chosen by (7i + k) mod 50.
      double inicio = s.Inicio + static_cast<double>(k) * 0.4123;
      s.Palavras.push_back(Palavra{w, inicio, inicio + 0.3871, 0.5 + static_cast<double>((i * 7 + k) % 50) / 100.0});
      s.Texto += (k ? " " : "") + std::string(w);
    }
    s.Conferido = i % 3 == 0;
    segmentos.push_back(std::move(s));
  }
  return d;
}

// For niveis = 3 the text is {"extra":[{"a":[0]}]}. The closers run in reverse order, so each
// bracket matches its opener.
std::string JsonAninhado(std::size_t niveis) {
  std::string texto = "{\"extra\":";
  texto.reserve(niveis * 6 + 16);
  for (std::size_t i = 0; i < niveis; ++i) texto += i % 2 ? "{\"a\":" : "[";
  texto += "0";
  for (std::size_t i = niveis; i-- > 0;) texto += i % 2 ? "}" : "]";
  return texto + "}";
}

}  // namespace verbeta::teste
