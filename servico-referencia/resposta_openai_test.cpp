// Da resposta da API compatível com a da OpenAI ao resultado: uma tabela de respostas e o resumo esperado de cada uma.
#include "servico-referencia/resposta_openai.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <limits>
#include <string>

#include "nucleo/documento/repositorio.h"
#include "nucleo/documento/validacao.h"

namespace verbeta::referencia {
namespace {

// The smallest job that MontarDocumento accepts: a title and a model.
NovoTrabalho Novo() {
  NovoTrabalho novo;
  novo.Titulo = "T";
  novo.Modelo = "juridico";
  return novo;
}

// Uma linha por falante ("F1=Falante 1") e por fala ("s1 F1 0-2 'texto' [palavra 0-1 @0.9, ...]").
std::string Resumo(const ResultadoTranscricao& r) {
  std::ostringstream s;
  // Speakers are listed before the turns, so a missing or extra speaker shows up in the summary.
  for (const auto& f : *r.Falantes) s << f.ID << "=" << f.Nome << "\n";
  for (const auto& fala : *r.Segmentos) {
    s << fala.ID << " " << fala.FalanteID << " " << fala.Inicio << "-" << fala.Fim << " '" << fala.Texto << "' [";
    for (std::size_t i = 0; i < fala.Palavras.size(); ++i) {
      const auto& p = fala.Palavras[i];
      s << (i ? ", " : "") << p.T << " " << p.Inicio << "-" << p.Fim;
      // Confidence uses the stream's default format, so 1 prints as "@1" and 0.75 as "@0.75".
      if (p.Confianca) s << " @" << *p.Confianca;
    }
    s << "]\n";
  }
  return s.str();
}

struct Caso {
  const char* nome;
  const char* corpo;
  // Passed as the file duration; 0 makes MontarResultado use the duration in the response.
  double duracao;
  const char* esperado;  // o resumo; com `erro`, a mensagem
  bool erro = false;
};

// The exact wording is repeated here so the test checks the text users see, not only that the read
// failed.
constexpr const char* kInvalida = "O motor de transcrição devolveu uma resposta que não pôde ser lida.";

// Worked trace for the first case: "bem?" at 4.5-4.9 has midpoint 4.7; no turn covers it and there
// is no later turn, so it goes to [2,4], starts at the previous word's end 4 and is clamped to
// 4-4.
const Caso kCasos[] = {
    {"palavras do topo vão para a fala que contém o meio delas, sem o espaço da frente",
     R"({"task":"transcribe","language":"portuguese","duration":6.5,"text":"Bom dia. Tudo bem?",
         "segments":[{"id":0,"start":0.0,"end":2.0,"text":" Bom dia."},{"id":1,"start":2.0,"end":4.0,"text":" Tudo bem?"}],
         "words":[{"word":" Bom","start":0.0,"end":0.5},{"word":" dia.","start":0.5,"end":1.0},
                  {"word":" Tudo","start":1.9,"end":2.5},{"word":" bem?","start":4.5,"end":4.9}]})",
     6.5,
     "F1=Falante 1\n"
     "s1 F1 0-2 'Bom dia.' [Bom 0-0.5, dia. 0.5-1]\n"
     "s2 F1 2-4 'Tudo bem?' [Tudo 2-2.5, bem? 4-4]\n"},
    {"palavras de cada segmento com probabilidade viram confiança",
     R"({"duration":3,"segments":[{"start":0,"end":1.5,"text":"Sim.","words":[{"word":" Sim.","start":0.1,"end":0.9,"probability":0.75}]},
        {"start":1.5,"end":3,"text":" Não.","words":[{"word":"Não.","start":1.6,"end":2.4,"probability":1.5}]}]})",
     3,
     "F1=Falante 1\n"
     "s1 F1 0-1.5 'Sim.' [Sim. 0.1-0.9 @0.75]\n"
     "s2 F1 1.5-3 'Não.' [Não. 1.6-2.4 @1]\n"},
    {"rótulos de falante na ordem em que aparecem; sem rótulo é um falante à parte",
     R"({"segments":[{"start":0,"end":1,"text":"a","speaker":"B"},{"start":1,"end":2,"text":"b","speaker":"A"},
        {"start":2,"end":3,"text":"c","speaker":"B"},{"start":3,"end":4,"text":"d","speaker":null}]})",
     10,
     "F1=Falante 1\nF2=Falante 2\nF3=Falante 3\n"
     "s1 F1 0-1 'a' []\ns2 F2 1-2 'b' []\ns3 F1 2-3 'c' []\ns4 F3 3-4 'd' []\n"},
    {"segmentos vazios caem e os ids seguem em ordem",
     R"({"segments":[{"start":0,"end":1,"text":"  "},{"start":1,"end":2,"text":"um"},{"start":2,"end":3},{"start":3,"end":4,"text":"dois"}]})",
     10, "F1=Falante 1\ns1 F1 1-2 'um' []\ns2 F1 3-4 'dois' []\n"},
    {"tempos negativos, além da duração, decrescentes ou com fim antes do início",
     R"({"segments":[{"start":-1,"end":2,"text":"a"},{"start":5,"end":4,"text":"b"},{"start":3,"end":6,"text":"c"},
        {"start":9,"end":12,"text":"d"}],
        "words":[{"word":"x","start":-2,"end":-1},{"word":"y","start":4.5,"end":4.6},{"word":"z","start":8.5,"end":13}]})",
     9.5,
     "F1=Falante 1\n"
     "s1 F1 0-2 'a' [x 0-0]\ns2 F1 5-5 'b' [y 5-5]\ns3 F1 5-6 'c' []\ns4 F1 9-9.5 'd' [z 9-9.5]\n"},
    {"falas sobrepostas: a palavra vai para a fala longa que cobre o meio dela",
     R"({"segments":[{"start":0,"end":10,"text":"longa"},{"start":2,"end":3,"text":"curta"}],
        "words":[{"word":"w","start":4,"end":5}]})",
     10, "F1=Falante 1\ns1 F1 0-10 'longa' [w 4-5]\ns2 F1 2-3 'curta' []\n"},
    {"palavras de uma fala que voltam no tempo ou se sobrepõem começam no fim da anterior",
     R"({"segments":[{"start":0,"end":4,"text":"a b c"}],"words":[{"word":"a","start":2,"end":3},
        {"word":"b","start":1,"end":2.5},{"word":"c","start":2.9,"end":3.5}]})",
     4, "F1=Falante 1\ns1 F1 0-4 'a b c' [a 2-3, b 3-3, c 3-3.5]\n"},
    {"sem a duração do arquivo vale a da resposta",
     R"({"duration":2,"segments":[{"start":0,"end":3,"text":"a"}]})", 0, "F1=Falante 1\ns1 F1 0-2 'a' []\n"},
    {"transcrição vazia", R"({"text":"","segments":[]})", 5, "F1=Falante 1\n"},
    {"diarized_json: rótulos dos segmentos, sem palavras",
     R"({"task":"transcribe","duration":4,"text":"Bom dia. Bom dia, doutor.","segments":[
        {"type":"transcript.text.segment","id":"seg_0","start":0.1,"end":1.9,"text":" Bom dia.","speaker":"A"},
        {"type":"transcript.text.segment","id":"seg_1","start":2.0,"end":3.8,"text":"Bom dia, doutor.","speaker":"B"}],
        "usage":{"type":"duration","seconds":4}})",
     4, "F1=Falante 1\nF2=Falante 2\ns1 F1 0.1-1.9 'Bom dia.' []\ns2 F2 2-3.8 'Bom dia, doutor.' []\n"},
    {"segmento que o decodificador marca como silêncio cai com as suas palavras",
     R"({"duration":6,"segments":[{"start":0,"end":2,"text":"Bom dia.","no_speech_prob":0.1,"avg_logprob":-0.2},
        {"start":2,"end":6,"text":" Obrigado por assistir.","no_speech_prob":0.9,"avg_logprob":-1.3},
        {"start":6,"end":6,"text":"fim","no_speech_prob":0.7,"avg_logprob":-0.5}],
        "words":[{"word":"Bom","start":0,"end":1},{"word":"dia.","start":1,"end":2},{"word":"Obrigado","start":3,"end":4}]})",
     6, "F1=Falante 1\ns1 F1 0-2 'Bom dia.' [Bom 0-1, dia. 1-2]\ns2 F1 6-6 'fim' []\n"},
    {"palavras com algarismos sem tempos (Whisper-X) ficam entre as vizinhas",
     R"({"segments":[{"start":0,"end":5,"text":"Processo 2014. Sim","speaker":"SPEAKER_00","words":[
        {"word":"Processo","start":0.5,"end":1.2,"score":0.9,"speaker":"SPEAKER_00"},{"word":"2014."},
        {"word":"Sim","start":3,"end":3.4,"score":0.8}]}]})",
     5, "F1=Falante 1\ns1 F1 0-5 'Processo 2014. Sim' [Processo 0.5-1.2 @0.9, 2014. 1.2-3, Sim 3-3.4 @0.8]\n"},
    {"palavra solta sem fim e sem vizinha depois dela: acaba onde começa",
     R"({"segments":[{"start":0,"end":1,"text":"a"}],"words":[{"word":"a","start":0}]})", 5,
     "F1=Falante 1\ns1 F1 0-1 'a' [a 0-0]\n"},
    {"tempos muito além do áudio (nanossegundos) são recusados",
     R"({"segments":[{"start":0,"end":2000000000,"text":"a"}]})", 5,
     "O motor de transcrição devolveu tempos além do fim do áudio (2000000000 s num áudio de 5 s); confira se o "
     "servidor responde em segundos.", true},
    {"200 com um erro em texto", R"({"error":"CUDA out of memory"})", 5,
     "O motor de transcrição respondeu com um erro: CUDA out of memory.", true},
    {"200 com um objeto de erro", R"({"error":{"message":"Model not loaded","code":null}})", 5,
     "O motor de transcrição respondeu com um erro: Model not loaded.", true},
    {"só o texto: o modelo não dá tempos", R"({"text":"Bom dia."})", 5,
     "O modelo pedido não devolve os tempos das falas; use um modelo que os dê, como whisper-1 (ou um modelo Whisper "
     "num servidor próprio), ou um modelo que separa falantes (nome terminado em -diarize).", true},
    {"não é JSON", "<html>Bad gateway</html>", 5, kInvalida, true},
    {"segmentos nulos", R"({"segments":null})", 5, kInvalida, true},
    {"segmentos que não são lista", R"({"segments":{"start":0}})", 5, kInvalida, true},
    {"tempo ausente", R"({"segments":[{"end":1,"text":"a"}]})", 5, kInvalida, true},
    {"tempo ausente numa fala ao lado de um silêncio com palavras",
     R"({"segments":[{"start":0,"end":2,"text":"a","no_speech_prob":0.9,"avg_logprob":-1.2},{"start":2,"text":"b"}],
        "words":[{"word":"a","start":0,"end":1}]})",
     5, kInvalida, true},
    {"tempo fora do alcance dos números", R"({"segments":[{"start":0,"end":1e400,"text":"a"}]})", 5, kInvalida, true},
    {"tempo em texto", R"({"segments":[{"start":"0","end":1,"text":"a"}]})", 5, kInvalida, true},
};

// Each accepted response is also assembled into a full document and validated, so
// MontarResultado's output must satisfy the document rules.
TEST(RespostaOpenAI, TabelaDeRespostas) {
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.nome);
    // Uses the defaults: speakers separated and no model name.
    auto r = LerRespostaOpenAI(c.corpo, c.duracao);
    if (c.erro) {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().texto(), c.esperado);
      // Error cases stop here; there is no result to summarise or validate.
      continue;
    }
    ASSERT_TRUE(r) << r.error().texto();
    EXPECT_EQ(Resumo(*r), c.esperado);
    // For the case without a file duration, the document gets 2 s, which matches the duration in
    // that response.
    double duracao = c.duracao > 0 ? c.duracao : 2;
    auto montado = MontarDocumento(std::string(32, 'a'), "a.ogg", std::string(64, 'b'), duracao,
                                   Novo(), *r);
    EXPECT_TRUE(montado.Validacao) << montado.Validacao.error().texto();
  }
}

// NaN fails std::isfinite, so the limit falls back to the response's 1 s. End 5 is within the
// tolerance 1 + 5 = 6, so it is clamped to 1 rather than refused.
TEST(RespostaOpenAI, DuracaoNaoFinitaDoArquivoCaiNaDaResposta) {
  auto r = LerRespostaOpenAI(R"({"duration":1,"segments":[{"start":0,"end":5,"text":"a"}]})",
                            std::numeric_limits<double>::quiet_NaN());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Segmentos->at(0).Fim, 1);
}

TEST(RespostaOpenAI, SemSepararFalantesUmFalanteSoEModeloNomeadoNaMensagem) {
  // With separation off, labels A and B are ignored and both turns map to F1.
  auto r = LerRespostaOpenAI(R"({"segments":[{"start":0,"end":1,"text":"a","speaker":"A"},
                                {"start":1,"end":2,"text":"b","speaker":"B"}]})", 2, false);
  ASSERT_TRUE(r);
  EXPECT_EQ(Resumo(*r), "F1=Falante 1\ns1 F1 0-1 'a' []\ns2 F1 1-2 'b' []\n");
  // The model name passed in appears in the text-only message.
  auto m = LerRespostaOpenAI(R"({"text":"oi"})", 2, true, "gpt-4o-transcribe");
  ASSERT_FALSE(m);
  EXPECT_TRUE(m.error().texto().starts_with("O modelo gpt-4o-transcribe não devolve os tempos")) << m.error().texto();
}

// As formas de erro dos motores e dos servidores em Python, e o texto pronto para o usuário.
TEST(ErroDoMotor, FormasConhecidasETextoSemAChave) {
  // A nullopt message means no error is expected; code and parameter are compared only when an
  // error was found.
  struct CasoErro {
    const char* corpo;
    std::optional<std::string> mensagem, codigo, parametro;
  } casos[] = {
      {R"({"error":{"message":"Invalid value","type":"invalid_request_error","param":"response_format","code":"unsupported_value"}})",
       "Invalid value", "unsupported_value", "response_format"},
      {R"({"error":"Transcript not found"})", "Transcript not found", "", ""},
      {R"({"detail":"Model 'x' is not installed locally."})", "Model 'x' is not installed locally.", "", ""},
      {R"({"detail":[{"loc":["body","file"],"msg":"Field required","type":"missing"}]})", "Field required", "", ""},
      {R"({"err_code":"Bad Request","err_msg":"failed to process audio: corrupt or unsupported data","request_id":"u"})",
       "failed to process audio: corrupt or unsupported data", "Bad Request", ""},
      {R"({"category":"INVALID_AUTH","message":"Invalid credentials.","details":"Invalid credentials.","request_id":"u"})",
       "Invalid credentials. (Invalid credentials.)", "INVALID_AUTH", ""},
      {R"({"error":null,"segments":[]})", std::nullopt, std::nullopt, std::nullopt},
      {"<html>502</html>", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.corpo);
    auto e = LerErroDoMotor(c.corpo);
    // Checks first that an error is found exactly when one is expected, so the dereferences below
    // are valid.
    ASSERT_EQ(e.has_value(), c.mensagem.has_value());
    if (!e) continue;
    EXPECT_EQ(e->mensagem, *c.mensagem);
    EXPECT_EQ(e->codigo, *c.codigo);
    EXPECT_EQ(e->parametro, *c.parametro);
  }
  // The echoed key is masked, and the trailing newline becomes a space that trimming then removes.
  EXPECT_EQ(TextoDoMotor("Incorrect API key provided: sk-abc123\n", "sk-abc123"), "Incorrect API key provided: ***");
  // 299 'x' plus "ção" is 303 bytes; the 300-byte cut lands inside "ç", so it backs off to 299
  // bytes before the ellipsis.
  auto longo = TextoDoMotor(std::string(299, 'x') + "ção", "");
  EXPECT_EQ(longo, std::string(299, 'x') + "…");
}

}  // namespace
}  // namespace verbeta::referencia
