// Guardados: os registros que o serviço de referência mantém na pasta para sobreviver a um reinício.
//
// Cada registro é um arquivo JSON compacto, gravado inteiro por GravarAtomico (o destino tem a versão
// nova ou a anterior, nunca um pedaço). Layout da pasta:
//   envios/<id>                  os bytes recebidos do envio retomável
//   trabalhos/<id>               o áudio de cada trabalho
//   registros/envio-<id>.json    EnvioGuardado: tamanho, offset confirmado, opções, trabalho criado
//   registros/trabalho-<id>.json TrabalhoGuardado: tamanho, opções, chave de idempotência, ordem
//   pecas/<id>/plano.json        as peças de um áudio cortado; peca-NNN.<ext> o áudio de cada uma
//   pecas/<id>/resposta-NNN.json a resposta do motor para a peça NNN (ResultadoTranscricao)
//   resultados/<id>.json         o estado final "pronto" do trabalho, como a consulta o devolve
//   resultados/<id>-erro.json    o estado final "erro"
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "nucleo/api/erro_api.h"
#include "nucleo/api/opcoes.h"
#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"
#include "servico-referencia/cortador.h"

namespace verbeta::referencia {

struct EnvioGuardado {
  std::string id;
  std::int64_t bytes = 0;
  std::int64_t offset = 0;
  Opcoes opcoes;
  std::string trabalho;  // vazio até a conclusão
};

struct TrabalhoGuardado {
  std::string id;
  std::int64_t bytes = 0;
  Opcoes opcoes;
  std::string chave;     // chave de idempotência do envio multipart, se houve
  bool falhar = false;   // a falha "erro" pedida para este trabalho
  std::int64_t ordem = 0;  // ordem de criação: os trabalhos vão ao motor nessa ordem
};

Resultado<void> Gravar(const std::filesystem::path& destino, const EnvioGuardado& e);
Resultado<void> Gravar(const std::filesystem::path& destino, const TrabalhoGuardado& t);
Resultado<void> Gravar(const std::filesystem::path& destino, const std::vector<PecaAudio>& plano);
Resultado<void> Gravar(const std::filesystem::path& destino, const ResultadoTranscricao& resposta);

Resultado<EnvioGuardado> LerEnvio(const std::filesystem::path& origem);
Resultado<TrabalhoGuardado> LerTrabalho(const std::filesystem::path& origem);
Resultado<std::vector<PecaAudio>> LerPlano(const std::filesystem::path& origem);
Resultado<ResultadoTranscricao> LerResposta(const std::filesystem::path& origem);

// O estado final de um trabalho: "pronto" com o resultado, ou "erro" com o erro.
Resultado<void> GravarPronto(const std::filesystem::path& destino, const std::string& id,
                             const ResultadoTranscricao& resultado);
Resultado<void> GravarErro(const std::filesystem::path& destino, const std::string& id, const ErroAPI& erro);
Resultado<ErroAPI> LerErro(const std::filesystem::path& origem);

}  // namespace verbeta::referencia
