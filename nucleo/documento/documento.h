// Registros do documento de transcrição e do resultado do serviço, na ordem em que são gravados.
//
// Listas e mapas que podem estar ausentes (lidos como null ou sem o membro) são std::optional:
// ausente é gravado como null, presente e vazio como [] ou {}.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace verbeta {

struct Palavra {
  std::string T;
  double Inicio = 0;
  double Fim = 0;
  std::optional<double> Confianca;  // omitida quando o serviço não deu
  bool operator==(const Palavra&) const = default;
};

struct Segmento {
  std::string ID;
  std::string FalanteID;
  double Inicio = 0;
  double Fim = 0;
  std::string Texto;
  std::vector<Palavra> Palavras;  // omitida quando vazia
  bool Conferido = false;         // omitido quando false
  bool operator==(const Segmento&) const = default;
};

struct Falante {
  std::string ID;
  std::string Nome;
  std::string Sigla;  // omitida quando vazia
  bool operator==(const Falante&) const = default;
};

struct Midia {
  std::string Arquivo;
  double DuracaoS = 0;
  std::string SHA256;
  bool operator==(const Midia&) const = default;
};

using MapaTexto = std::map<std::string, std::string>;

struct Documento {
  std::int64_t Versao = 0;
  std::string ID;
  std::string Titulo;
  std::string CriadoEm;
  std::string AtualizadoEm;
  std::string Modelo;
  std::string Idioma;
  verbeta::Midia Midia;
  std::optional<MapaTexto> Metadados;
  std::optional<std::vector<std::string>> Vocabulario;
  std::optional<std::vector<Falante>> Falantes;
  std::optional<std::vector<Segmento>> Segmentos;
  bool operator==(const Documento&) const = default;
};

// O resultado de uma transcrição entregue pelo serviço.
struct ResultadoTranscricao {
  std::optional<std::vector<Falante>> Falantes;
  std::optional<std::vector<Segmento>> Segmentos;
  bool operator==(const ResultadoTranscricao&) const = default;
};

// As opções de um trabalho novo, como a interface as envia.
struct NovoTrabalho {
  std::string Titulo;
  std::string Modelo;
  std::optional<MapaTexto> Metadados;
  std::optional<std::vector<std::string>> Vocabulario;
  bool SepararFalantes = false;
  std::optional<std::int64_t> NumeroFalantes;  // omitido quando ausente
  bool operator==(const NovoTrabalho&) const = default;
};

}  // namespace verbeta
