// MidiaServico: inspeção de gravações com ffprobe e extração do áudio compacto com ffmpeg.
//
// Um valor simples com os caminhos das duas ferramentas; cada operação inicia o seu próprio processo,
// direto (sem shell), morto quando o Contexto é cancelado e sempre esperado antes de voltar. As operações
// rodam no fio de quem chama (o do trabalho); a função de progresso é chamada nesse mesmo fio. O texto que
// as ferramentas escrevem nunca chega ao usuário.
#pragma once

#include <filesystem>
#include <functional>

#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"

namespace verbeta {

struct MidiaServico {
  std::filesystem::path Ffmpeg;
  std::filesystem::path Ffprobe;

  // Confere a gravação e devolve nome, duração e SHA-256 (lendo o arquivo uma vez).
  Resultado<Midia> Inspecionar(const Ctx& ctx, const std::filesystem::path& original) const;

  // O caminho dado com ".ogg" ou, quando o ffmpeg não tem Opus, ".m4a".
  Resultado<std::filesystem::path> Saida(const Ctx& ctx, const std::filesystem::path& semExtensao) const;

  // Grava o áudio mono de 16 kHz em `saida`. O progresso recebe frações até 0.99 e, no sucesso, 1.
  // Em qualquer falha, e no cancelamento, a saída é apagada.
  Resultado<void> Extrair(const Ctx& ctx, const std::filesystem::path& original,
                          const std::function<void(double)>& progresso, double duracaoS,
                          const std::filesystem::path& saida) const;

  // Os picos da forma de onda da gravação (o arquivo "VBP1" inteiro, picos.h), decodificando-a uma vez com o
  // ffmpeg; o som decodificado passa pelo cano aos poucos e nunca fica inteiro na memória.
  Resultado<std::string> CalcularPicos(const Ctx& ctx, const std::filesystem::path& original) const;
};

}  // namespace verbeta
