// As respostas de /listen e de /v2/transcript ao resultado: uma tabela de respostas de cada API.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "servico-referencia/resposta_assemblyai.h"
#include "servico-referencia/resposta_deepgram.h"
#include "testes/suporte/motor_substituto.h"

namespace verbeta::referencia {
namespace {

// "F1:Bom dia|F2:..." com as palavras de cada fala "[texto início-fim @confiança]".
std::string Resumo(const ResultadoTranscricao& r) {
  // Writes one line per speech turn: speaker id, start-end, the quoted text, then each word in
  // brackets. Confidence goes through std::to_string and keeps its first four characters, so 0.7
  // ("0.700000") prints as "0.70" and 0.62 as "0.62".
  std::ostringstream s;
  // Dereferences Segmentos without a check, so it only takes a successful result; MontarResultado
  // always fills that field.
  for (const auto& f : *r.Segmentos) {
    s << f.FalanteID << " " << f.Inicio << "-" << f.Fim << " '" << f.Texto << "'";
    // Words without a confidence print neither the "@" nor a number, so both conditionals test the
    // same optional.
    for (const auto& p : f.Palavras) s << " [" << p.T << " " << p.Inicio << "-" << p.Fim << (p.Confianca ? " @" : "")
                                       << (p.Confianca ? std::to_string(*p.Confianca).substr(0, 4) : "") << "]";
    s << "\n";
  }
  return s.str();
}

// One table row: a name for the failure trace, a lambda that runs one parser, and the expected
// text.
struct Caso {
  const char* nome;
  std::function<Resultado<ResultadoTranscricao>()> ler;
  std::string esperado;  // o resumo, ou a mensagem de erro
  // Picks what `esperado` holds: the error message when true, otherwise the summary of a
  // successful read.
  bool erro = false;
};

// Both hosted-API parsers are checked against the same summary format, so the first AssemblyAI
// case expects the same text as the first Deepgram case.
TEST(RespostasHospedadas, TabelaDeRespostas) {
  // In the seconds-by-mistake case the test expects 6000 s against a 6.5 s file. The tolerance
  // there is 6.5 + max(5, 0.65) = 11.5 s, so the read fails, and the expected text prints the 6.5
  // s limit as 6.
  const Caso casos[] = {
      {"/listen com falas e falantes", [] { return LerRespostaDeepgram(teste::RespostaListen(true), 6.5, true); },
       "F1 0.08-2.2 'Bom dia a todos.' [Bom 0.08-0.4 @0.99] [dia 0.4-0.9 @0.98] [a 0.9-1.1 @0.62] [todos. 1.1-2.2 @0.95]\n"
       "F2 2.6-4 'Bom dia, doutor.' [Bom 2.6-3 @0.97] [dia, 3-3.4 @0.96] [doutor. 3.4-4 @0.91]\n"
       "F1 4.2-6 'A audiência está aberta.' [A 4.2-4.4 @0.70] [audiência 4.4-5 @0.83] [está 5-5.4 @0.97] [aberta. 5.4-6 @0.99]\n"},
      {"/listen sem utterances: palavras do canal agrupadas por falante e frase",
       [] {
         // Without utterances the channel words are grouped. "Sim." closes a sentence, so "Não"
         // opens a new turn, and its speaker 1 differs anyway. "sei" starts exactly where "Não"
         // ends (no pause) with the same speaker, so it joins that turn. Speakers 0 and 1 become
         // F1 and F2 in order of appearance.
         return LerRespostaDeepgram(R"({"metadata":{"duration":3},"results":{"channels":[{"alternatives":[{"transcript":"",
           "words":[{"word":"sim","start":0,"end":0.5,"confidence":0.9,"speaker":0,"punctuated_word":"Sim."},
                    {"word":"não","start":0.6,"end":1,"confidence":0.8,"speaker":1,"punctuated_word":"Não"},
                    {"word":"sei","start":1,"end":1.4,"confidence":0.7,"speaker":1,"punctuated_word":"sei."}]}]}]}})",
                                    3, true);
       },
       "F1 0-0.5 'Sim.' [Sim. 0-0.5 @0.90]\nF2 0.6-1.4 'Não sei.' [Não 0.6-1 @0.80] [sei. 1-1.4 @0.70]\n"},
      {"/listen com o erro no corpo", [] { return LerRespostaDeepgram(R"({"err_code":"INVALID_AUTH","err_msg":"Invalid credentials."})", 3, true); },
       "O motor de transcrição respondeu com um erro: Invalid credentials.", true},
      {"/v2/transcript pronta com falas em milissegundos",
       [] { return LerRespostaAssemblyAI(teste::TranscricaoPronta("t1", true), 6.5, true); },
       "F1 0.08-2.2 'Bom dia a todos.' [Bom 0.08-0.4 @0.99] [dia 0.4-0.9 @0.98] [a 0.9-1.1 @0.62] [todos. 1.1-2.2 @0.95]\n"
       "F2 2.6-4 'Bom dia, doutor.' [Bom 2.6-3 @0.97] [dia, 3-3.4 @0.96] [doutor. 3.4-4 @0.91]\n"
       "F1 4.2-6 'A audiência está aberta.' [A 4.2-4.4 @0.70] [audiência 4.4-5 @0.83] [está 5-5.4 @0.97] [aberta. 5.4-6 @0.99]\n"},
      {"/v2/transcript sem speaker_labels: falas pelas frases",
       [] { return LerRespostaAssemblyAI(teste::TranscricaoPronta("t1", false), 6.5, false); },
       "F1 0.08-2.2 'Bom dia a todos.' [Bom 0.08-0.4 @0.99] [dia 0.4-0.9 @0.98] [a 0.9-1.1 @0.62] [todos. 1.1-2.2 @0.95]\n"
       "F1 2.6-4 'Bom dia, doutor.' [Bom 2.6-3 @0.97] [dia, 3-3.4 @0.96] [doutor. 3.4-4 @0.91]\n"
       "F1 4.2-6 'A audiência está aberta.' [A 4.2-4.4 @0.70] [audiência 4.4-5 @0.83] [está 5-5.4 @0.97] [aberta. 5.4-6 @0.99]\n"},
      {"/v2/transcript em segundos por engano: tempos além do áudio",
       [] { return LerRespostaAssemblyAI(R"({"utterances":[{"text":"a","start":0,"end":6000000,"speaker":"A"}]})", 6.5, true); },
       "O motor de transcrição devolveu tempos além do fim do áudio (6000 s num áudio de 6 s); confira se o servidor "
       "responde em segundos.",
       true},
      {"/v2/transcript sem falas nem palavras", [] { return LerRespostaAssemblyAI(R"({"id":"t","status":"completed"})", 6.5, true); },
       "O motor de transcrição devolveu uma resposta que não pôde ser lida.", true},
  };
  // SCOPED_TRACE tags every failure with the case name. An ASSERT failure returns from the whole
  // test, so the cases after it are not run.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto r = c.ler();
    if (c.erro) {
      // A successful read here stops before r.error(), which would not hold an error.
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().texto(), c.esperado);
    } else {
      // On an unexpected failure the streamed error text shows why the parser refused the body.
      ASSERT_TRUE(r) << r.error().texto();
      EXPECT_EQ(Resumo(*r), c.esperado);
    }
  }
}

// Covers the two AssemblyAI steps before the transcript: reading the upload response and reading
// the job status.
TEST(RespostasHospedadas, EnvioEEstadoDaTranscricao) {
  EXPECT_EQ(LerEnvioAssemblyAI(R"({"upload_url":"https://cdn/u/9"})").value_or(""), "https://cdn/u/9");
  // A body with only "error" and no "upload_url" must give no URL.
  EXPECT_FALSE(LerEnvioAssemblyAI(R"({"error":"x"})"));
  auto e = LerEstadoAssemblyAI(R"({"id":"t1","status":"error","error":"Audio duration is too short."})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->status, "error");
  EXPECT_EQ(e->erro, "Audio duration is too short.");
  // The test expects a body with only a status and no id or error to be rejected.
  EXPECT_FALSE(LerEstadoAssemblyAI(R"({"status":"queued"})"));
}

}  // namespace
}  // namespace verbeta::referencia
