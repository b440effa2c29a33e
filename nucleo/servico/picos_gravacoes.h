// PicosGravacoes: os picos da forma de onda de cada gravação, calculados uma vez num fio de fundo e guardados na
// pasta de dados como "picos/<sha256>.vbp" (o arquivo "VBP1" de midia/picos.h).
//
// Pedir() põe uma gravação na fila (depois de um trabalho pronto, ao abrir um documento); Consultar() diz ao
// endpoint de áudio o que responder e também enfileira o que falta. Um fio só calcula, uma gravação por vez,
// criado no primeiro pedido; cancelar o contexto pai mata o ffmpeg em curso; o destrutor acorda o fio e espera
// por ele. Picos guardados valem enquanto forem mais novos que a gravação; uma falha fica lembrada (Consultar a
// responde) até o próximo Pedir da mesma gravação. `mu_` guarda a fila e os estados e nunca fica presa durante o
// cálculo ou a gravação do arquivo. Thread-safe.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"

namespace verbeta {

class PicosGravacoes {
 public:
  // O ffmpeg a usar em cada cálculo (as configurações podem mudar entre um e outro).
  using Ffmpeg = std::function<Resultado<std::filesystem::path>(const Ctx&)>;

  struct Consulta {
    enum class Tipo { Prontos, Calculando, Indisponivel };
    Tipo tipo = Tipo::Calculando;
    std::filesystem::path arquivo;  // Prontos: o arquivo de picos
    std::string motivo;             // Indisponivel: a frase para o usuário
  };

  PicosGravacoes(const Ctx& pai, std::filesystem::path pasta, Ffmpeg ffmpeg);
  ~PicosGravacoes();
  PicosGravacoes(const PicosGravacoes&) = delete;
  PicosGravacoes& operator=(const PicosGravacoes&) = delete;

  // `sha256` é o da gravação como o documento o guarda; só o que for 64 dígitos hexadecimais minúsculos vira
  // nome de arquivo direto (o documento só confere o tamanho): o resto é resumido antes.
  void Pedir(const std::string& sha256, const std::filesystem::path& gravacao);
  Consulta Consultar(const std::string& sha256, const std::filesystem::path& gravacao);

  // O arquivo onde ficam os picos da gravação com esse SHA-256.
  std::filesystem::path Arquivo(const std::string& sha256) const;

 private:
  enum class Estado { NaFila, Calculando, Falhou };
  struct Entrada {
    Estado estado = Estado::NaFila;
    std::filesystem::path gravacao;
    std::string motivo;
  };

  void enfileirarLocked(const std::string& chave, const std::filesystem::path& gravacao);
  void trabalhar();
  Resultado<void> calcular(const std::string& chave, const std::filesystem::path& gravacao);

  Ctx ctx_;
  std::filesystem::path pasta_;
  Ffmpeg ffmpeg_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::map<std::string, Entrada> estados_;  // guardado por mu_: gravações na fila, em cálculo ou que falharam
  std::deque<std::string> fila_;            // guardado por mu_
  std::thread fio_;                         // guardado por mu_
};

}  // namespace verbeta
