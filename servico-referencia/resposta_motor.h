// Das falas e palavras que um motor de transcrição devolve ao resultado do serviço, sem rede nem disco.
//
// Cada leitor de resposta (resposta_openai.h, resposta_deepgram.h, resposta_assemblyai.h) traduz a forma do
// seu fornecedor para RespostaBruta, em segundos; MontarResultado aplica as regras comuns:
// - cada fala com texto vira uma fala do resultado (texto aparado, ids "s1", "s2"...);
// - as palavras (as da lista solta, ou as de cada fala quando a lista solta está vazia) vão para a fala cujo
//   intervalo contém o meio da palavra (sem fala que o contenha: a mais próxima), sem os espaços das pontas;
// - uma palavra sem tempos (servidores que não alinham palavras com algarismos) fica entre as vizinhas:
//   começa no fim da anterior e acaba no início da seguinte;
// - rótulos de falante viram "Falante 1", "Falante 2"... na ordem em que aparecem (uma fala sem rótulo numa
//   resposta com rótulos é um falante à parte); sem rótulos, ou sem `separarFalantes`, um só falante;
// - tempos ficam em [0, duração], os inícios das falas nunca voltam e o fim nunca fica antes do início; as
//   palavras ficam dentro da sua fala, cada uma começando no fim da anterior ou depois. Um tempo muito além
//   do fim do áudio (um servidor que não responde em segundos) é um erro, não é preso ao fim.
// O resultado sempre passa pela validação do documento.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"

namespace verbeta::referencia {

inline constexpr const char* kRespostaInvalida = "O motor de transcrição devolveu uma resposta que não pôde ser lida.";

struct PalavraBruta {
  std::string texto;
  std::optional<double> inicio, fim, confianca;
};

struct FalaBruta {
  std::string texto;
  std::optional<double> inicio, fim;
  std::optional<std::string> falante;  // vazio ou ausente: sem rótulo
  std::vector<PalavraBruta> palavras;
};

struct RespostaBruta {
  std::vector<FalaBruta> falas;
  std::vector<PalavraBruta> palavras;  // a lista solta, quando o motor a dá fora das falas
  std::optional<double> duracao;       // a que o motor informa
};

// `duracaoS`: a duração do arquivo enviado; sem ela (0, negativa ou não finita) vale a da resposta, e sem
// esta os tempos só não ficam negativos. Erro quando uma fala não tem tempos ou um tempo passa muito do fim.
Resultado<ResultadoTranscricao> MontarResultado(RespostaBruta r, double duracaoS, bool separarFalantes = true);

// Falas a partir de palavras soltas (motores que só as dão): uma fala nova a cada troca de falante, depois
// de uma palavra que fecha frase ou de uma pausa longa.
std::vector<FalaBruta> FalasDasPalavras(const std::vector<PalavraBruta>& palavras,
                                        const std::vector<std::optional<std::string>>& falantes);

// A mensagem de erro que um motor pôs no corpo, em qualquer das formas conhecidas: {"error":{"message",
// "code","param"}}, {"error":"..."}, {"detail":"..."} ou {"detail":[{"msg":...}]} (servidores em Python),
// {"err_msg":...} ou {"message","details"}. Nada quando o corpo não traz nenhuma.
struct ErroDoMotor {
  std::string mensagem, codigo, parametro;
};
std::optional<ErroDoMotor> LerErroDoMotor(std::string_view corpo);

// "O motor de transcrição respondeu com um erro: <mensagem>." — um erro que veio numa resposta 200.
Erro ErroNaResposta(const ErroDoMotor& e);

// O texto do motor pronto para uma mensagem ao usuário: sem caracteres de controle, sem a chave (mesmo que o
// motor a ecoe) e com até 300 caracteres.
std::string TextoDoMotor(std::string_view texto, std::string_view chave);

}  // namespace verbeta::referencia
