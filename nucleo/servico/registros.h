// Registros da sessão: configurações, trabalhos como a interface os vê e como ficam gravados, limpezas e o estado.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/api/opcoes.h"  // UploadPersistido
#include "nucleo/documento/documento.h"

namespace verbeta {

struct Configuracoes {
  std::string PastaDocumentos;
  std::string Servidor;
  std::string Ffmpeg;
  std::string Ffprobe;
  bool operator==(const Configuracoes&) const = default;
};

// Um trabalho como a interface o vê.
struct TrabalhoLocal {
  std::string ID;
  std::string Titulo;
  std::string Estado;  // "na_fila", "preparando", "enviando", "processando", "pronto", "erro", "cancelado"
  double Progresso = 0;
  std::optional<double> EstimativaS;  // omitida quando ausente
  std::string DocumentoID;           // omitido quando vazio
  std::string Mensagem;              // omitida quando vazia
  bool operator==(const TrabalhoLocal&) const = default;
};

// O trabalho gravado no arquivo de estado: o que a interface vê e o que é preciso para continuá-lo.
struct RegistroTrabalho : TrabalhoLocal {
  std::string Original;
  NovoTrabalho Novo;
  std::string Remoto;     // omitido quando vazio
  UploadPersistido Upload;
  std::string Preparado;  // omitido quando vazio
  verbeta::Midia Midia;
  std::string DocumentoPasta;
  std::string Servidor;
  bool operator==(const RegistroTrabalho&) const = default;
};

// Um arquivo escolhido para trabalho novo, como a interface o vê: o caminho completo fica na sessão.
struct ArquivoSelecionado {
  std::string ID;
  std::string Nome;
  bool operator==(const ArquivoSelecionado&) const = default;
};

// Um resultado remoto ainda por apagar.
struct Limpeza {
  std::string Servidor;
  std::string ID;
  bool operator==(const Limpeza&) const = default;
};

struct EstadoApp {
  std::vector<TrabalhoLocal> Trabalhos;
  verbeta::Configuracoes Configuracoes;
  bool Desenvolvimento = false;
  bool ServidorAdministrador = false;  // o endereço do serviço vem do arquivo do administrador
};

// O conteúdo de "estado.json".
struct Persistencia {
  std::vector<RegistroTrabalho> Trabalhos;
  Configuracoes Config;
  std::vector<Limpeza> Limpezas;
};

}  // namespace verbeta
