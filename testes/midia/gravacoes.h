// Gravações curtas geradas pelo ffmpeg do sistema e programas falsos em shell, para os testes de mídia.
//
// Só para testes (só cabeçalho: entra em qualquer executável de teste que o inclua). As gravações
// ficam numa pasta temporária do processo, geradas na primeira vez que cada uma é pedida.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nucleo/base/processo.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::teste {

// Roda um programa até o fim; devolve a saída padrão, ou texto vazio e falha no teste se não der certo.
inline std::string RodarPrograma(const std::string& programa, const std::vector<std::string>& args) {
  auto p = Processo::Criar();
  if (!p || !p->Iniciar(Contexto::Raiz(), programa, args)) {
    ADD_FAILURE() << "não iniciou: " << programa;
    return "";
  }
  auto saida = p->LerTudo(16 << 20);
  auto fim = p->Esperar();
  if (!saida || !fim || !fim->Sucesso()) {
    ADD_FAILURE() << programa << " falhou: " << p->Erros();
    return "";
  }
  return *saida;
}

// Escreve um programa em shell ("#!/bin/sh" + corpo) executável.
inline std::filesystem::path EscreverPrograma(const std::filesystem::path& caminho, std::string_view corpo) {
  EscreverArquivo(caminho, "#!/bin/sh\n" + std::string(corpo) + "\n");
  ::chmod(caminho.c_str(), 0755);
  return caminho;
}

// As gravações de teste, de 3 segundos cada.
class Gravacoes {
 public:
  // Só áudio (WAV).
  static std::filesystem::path Fala() { return Gerar("fala.wav", {"-f", "lavfi", "-i", "sine=frequency=440:duration=3"}); }
  // Vídeo com áudio (MP4, AAC).
  static std::filesystem::path Video() {
    return Gerar("video.mp4", {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=3", "-f", "lavfi", "-i",
                               "sine=duration=3", "-c:v", "mpeg4", "-c:a", "aac", "-shortest"});
  }
  // Estéreo em AAC (M4A), 44,1 kHz: 1 s baixo (1% da escala), 1 s alto (90%), 1 s baixo. 44.100 amostras não
  // dividem em 200 baldes inteiros, e o AAC ainda precisa ser decodificado de verdade.
  static std::filesystem::path BaixoAltoBaixo() {
    const std::string onda = "if(between(t,1,2),0.9,0.01)*sin(2*PI*440*t)";
    return Gerar("baixo-alto-baixo.m4a",
                 {"-f", "lavfi", "-i", "aevalsrc='" + onda + "|" + onda + "':s=44100:d=3", "-c:a", "aac", "-b:a", "128k"});
  }
  // Vídeo sem áudio.
  static std::filesystem::path Mudo() {
    return Gerar("mudo.mp4", {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=3", "-c:v", "mpeg4"});
  }
  // Matroska gravado como fluxo: o contêiner não informa a duração.
  static std::filesystem::path SemDuracao() {
    auto destino = Pasta() / "sem-duracao.mkv";
    if (!std::filesystem::exists(destino)) {
      auto bytes = RodarPrograma("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=3", "-c:a", "libopus",
                                            "-f", "matroska", "pipe:1"});
      EscreverArquivo(destino, bytes);
    }
    return destino;
  }
  // Uma pasta com nome de gravação.
  static std::filesystem::path PastaComNomeDeVideo() {
    auto destino = Pasta() / "pasta.mp4";
    std::filesystem::create_directories(destino);
    return destino;
  }
  static const std::filesystem::path& Pasta() {
    static PastaTemporaria pasta;
    return pasta.caminho();
  }

 private:
  static std::filesystem::path Gerar(const std::string& nome, std::vector<std::string> entrada) {
    auto destino = Pasta() / nome;
    if (std::filesystem::exists(destino)) return destino;
    std::vector<std::string> args = {"-v", "error", "-nostdin", "-y"};
    args.insert(args.end(), entrada.begin(), entrada.end());
    args.push_back(destino.string());
    RodarPrograma("ffmpeg", args);
    return destino;
  }
};

}  // namespace verbeta::teste
