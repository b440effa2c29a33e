// Testes do envio retomável: partes e offsets, persistência, limites de tamanho, conferências das respostas,
// recomeço após 404, 409, falhas sem progresso, conclusão, queda no meio da parte, retomada e cancelamento.
#include <gtest/gtest.h>

#include <thread>

#include "nucleo/api/apoio_test.h"
#include "nucleo/api/cliente.h"
#include "nucleo/api/servidor_roteiro_test.h"
#include "nucleo/documento/validacao.h"

namespace verbeta {
namespace {

using namespace std::chrono_literals;
using teste::ComOffset;
using teste::Json;
using teste::Pausas;
using teste::Referencia;
using teste::ServidorRoteiro;

constexpr std::int64_t kMiB = 1024 * 1024;

// Guarda cada chamada do callback de persistência; pode falhar ou cancelar num ponto escolhido.
struct Persistencia {
  // Every persist call in order, including the reset to an empty record.
  std::vector<UploadPersistido> chamadas;
  // Optional hook run after each record is stored. Its result goes back to the client, so a test
  // can make persistence fail or cancel at a chosen offset.
  std::function<Resultado<void>(const UploadPersistido&)> aoPersistir;
  // The callback captures this, so the Persistencia must outlive the upload that uses it.
  Cliente::FnPersistir Fn() {
    return [this](const std::string& id, std::int64_t offset, std::int64_t bytes) -> Resultado<void> {
      chamadas.push_back({id, offset, bytes});
      return aoPersistir ? aoPersistir(chamadas.back()) : Resultado<void>{};
    };
  }
  std::vector<std::int64_t> Offsets() const {
    std::vector<std::int64_t> o;
    for (const auto& c : chamadas) o.push_back(c.Offset);
    return o;
  }
};

// The Upload-Offset of each request the reference service logged under the route "parte", exactly
// as sent.
std::vector<std::string> OffsetsDasPartes(const Referencia& r) {
  std::vector<std::string> o;
  for (const auto& p : r.Pedidos("parte")) o.push_back(p.cabecalhos.at("Upload-Offset"));
  return o;
}

// Shared options; the creation body check expects them serialized in this field order.
const Opcoes kOpcoes{.SepararFalantes = true, .NumeroFalantes = 2, .Vocabulario = {"perícia"}, .DuracaoS = 30};

// 10 MiB with 4 MiB parts gives three parts, and progress equals confirmed bytes over file size.
TEST(EnvioRetomavel, DezMiBEmPartesDe4_4_2ComProgressoEPersistencia) {
  Referencia ref({.token = "tok"});
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 10 * kMiB);
  // The trailing slash on the address must not change the paths the service sees.
  Cliente c(ref.servico->Endereco() + "/", "tok");
  Persistencia persistencia;
  std::vector<double> progresso;
  auto id = c.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {},
                              [&](double f) { progresso.push_back(f); });
  ASSERT_TRUE(id) << id.error().texto();
  EXPECT_TRUE(IdentificadorValido(*id));
  EXPECT_EQ(progresso, (std::vector<double>{0.4, 0.8, 1.0}));

  ASSERT_EQ(persistencia.chamadas.size(), 5u);  // criação, conferência e as três partes
  const std::string upload = persistencia.chamadas[0].ID;
  for (const auto& p : persistencia.chamadas) {
    EXPECT_EQ(p.ID, upload);
    EXPECT_EQ(p.Bytes, 10 * kMiB);
  }
  // Offsets persisted: 0 at creation, 0 from the first HEAD check, then the end of each confirmed
  // part.
  EXPECT_EQ(persistencia.Offsets(), (std::vector<std::int64_t>{0, 0, 4 * kMiB, 8 * kMiB, 10 * kMiB}));

  // 4194304 and 8388608 are 4 and 8 MiB, where the second and third parts start.
  EXPECT_EQ(OffsetsDasPartes(ref), (std::vector<std::string>{"0", "4194304", "8388608"}));
  auto partes = ref.Pedidos("parte");
  for (std::size_t i = 0; i < partes.size(); ++i) {
    EXPECT_EQ(partes[i].cabecalhos.at("Content-Type"), "application/offset+octet-stream");
    EXPECT_EQ(partes[i].cabecalhos.at("Authorization"), "Bearer tok");
    // Two full 4 MiB parts, then the 2 MiB remainder.
    EXPECT_EQ(partes[i].bytesCorpo, i < 2 ? 4 * kMiB : 2 * kMiB);
  }
  EXPECT_EQ(ref.Pedidos("concluir").size(), 1u);
  // The service's assembled audio must match the file byte for byte.
  EXPECT_EQ(ref.AudioDoTrabalho(*id), teste::LerArquivo(arquivo));
}

TEST(EnvioRetomavel, TamanhoForaDosLimitesERegistroDivergenteFalhamAntesDeQualquerPedido) {
  teste::PastaTemporaria pasta;
  ServidorRoteiro s;
  Cliente c(s.Url(), "");
  Persistencia persistencia;
  // Each call starts from the given record, empty by default, so a fresh upload would begin with
  // creation.
  auto enviar = [&](const std::filesystem::path& arquivo, UploadPersistido estado = {}) {
    return c.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, estado, {});
  };
  // An empty file and one a single byte over 300 MiB are both refused with 413.
  for (std::uintmax_t tamanho : {std::uintmax_t{0}, std::uintmax_t{300 * kMiB + 1}}) {
    auto r = enviar(teste::ArquivoEsparso(pasta / "a.ogg", tamanho));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), (ErroAPI{"arquivo_grande_demais", "O áudio preparado deve ter até 300 MiB.", 413}.ComoErro()));
  }
  // A record claiming 999 bytes for a 1000-byte file fails before any request.
  auto r = enviar(teste::ArquivoConhecido(pasta / "b.ogg", 1000), UploadPersistido{"up1", 0, 999});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "O áudio preparado mudou. Selecione o arquivo novamente.");
  // A missing file fails with a system error from open.
  r = enviar(pasta / "nao-existe.ogg");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo(), TipoErro::Sistema);
  // None of the local rejections reached the server or the persistence callback.
  EXPECT_TRUE(s.Pedidos().empty());
  EXPECT_TRUE(persistencia.chamadas.empty());

  // Exatamente 300 MiB passa da conferência local: a criação é pedida com esse tamanho.
  s.Responder({Json(201, R"({"id":"up1","offset":0,"bytes":1})")});
  // Exactly 300 MiB passes, but the reply echoes bytes 1 instead of 314572800 (300 × 1048576), so
  // creation is refused after that one request.
  r = enviar(teste::ArquivoEsparso(pasta / "c.ogg", 300 * kMiB));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "Identificação do envio inválida.");
  EXPECT_EQ(s.Pedidos().at(0).corpo,
            R"({"bytes":314572800,"opcoes":{"separarFalantes":true,"numeroFalantes":2,"vocabulario":["perícia"],"duracaoS":30}})");
}

TEST(EnvioRetomavel, RespostasInvalidasDoServico) {
  teste::PastaTemporaria pasta;
  auto arquivo = teste::ArquivoConhecido(pasta / "a.ogg", 1000);
  // A valid creation for the 1000-byte file, reused as the first reply of most rows.
  const auto criado = Json(201, R"({"id":"up-1","offset":0,"bytes":1000})");
  const std::string kProgresso = "O servidor devolveu um progresso de envio inválido.";
  struct Caso {
    const char* nome;
    std::vector<teste::RespostaRoteiro> respostas;
    std::string erro;
    int status;  // do ErroAPI; -1 quando não é do serviço
    std::vector<std::chrono::milliseconds> pausas;
  };
  // Creation rows stop after one request, and malformed Upload-Offset values end as the
  // invalid-progress ErroAPI with status 400. HEAD 500 and dropped connections use all three
  // checks with two 300 ms pauses, while a redirect is neither followed nor retried.
  const std::vector<Caso> casos = {
      {"id com barra", {Json(201, R"({"id":"a/b","offset":0,"bytes":1000})")}, "Identificação do envio inválida.", -1, {}},
      {"id vazio", {Json(201, R"({"offset":0,"bytes":1000})")}, "Identificação do envio inválida.", -1, {}},
      {"bytes diferentes", {Json(201, R"({"id":"up","offset":0,"bytes":999})")}, "Identificação do envio inválida.", -1, {}},
      {"offset além do arquivo", {criado, ComOffset(200, "1001")}, "Progresso confirmado maior que o arquivo.", -1, {}},
      {"HEAD sem Upload-Offset", {criado, Json(200, "")}, kProgresso, 400, {}},
      {"HEAD negativo", {criado, ComOffset(200, "-1")}, kProgresso, 400, {}},
      {"HEAD não numérico", {criado, ComOffset(200, "12x")}, kProgresso, 400, {}},
      {"HEAD só com sinal", {criado, ComOffset(200, "+")}, kProgresso, 400, {}},
      {"HEAD com dois sinais", {criado, ComOffset(200, "+-0")}, kProgresso, 400, {}},
      {"HEAD com espaço depois do sinal", {criado, ComOffset(200, "+ 1")}, kProgresso, 400, {}},
      {"HEAD 500 sem corpo três vezes", {criado, Json(500, ""), Json(500, ""), Json(500, "")},
       "Não foi possível continuar o envio.", 500, {300ms, 300ms}},
      {"HEAD sem resposta", {criado, teste::Derrubar(), teste::Derrubar(), teste::Derrubar()},
       "A conexão caiu durante o envio. O progresso confirmado será retomado.", -1, {300ms, 300ms}},
      {"HEAD 3xx", {criado, teste::RespostaRoteiro{.status = 307, .cabecalhos = {{"Location", "/v1/x"}}}},
       "Não foi possível continuar o envio.", 307, {}},
      {"parte confirmada com offset errado", {criado, ComOffset(200, "0"), ComOffset(204, "999")},
       "Confirmação de parte inválida.", -1, {}},
      {"conclusão com id vazio", {criado, ComOffset(200, "0"), ComOffset(204, "1000"), Json(200, R"({"id":""})")},
       "Trabalho concluído sem identificação.", -1, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ServidorRoteiro s;
    s.Responder(c.respostas);
    Cliente cliente(s.Url(), "");
    Pausas pausas;
    // Pauses go through the recorder so their durations can be compared.
    cliente.pausar = pausas.Fn();
    Persistencia persistencia;
    auto r = cliente.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().texto(), c.erro);
    auto api = ErroAPI::De(r.error());
    EXPECT_EQ(api ? api->Status : -1, c.status);
    EXPECT_EQ(pausas.feitas, c.pausas);
    // Each scripted reply is consumed exactly once, so no row makes an extra request.
    EXPECT_EQ(s.Pedidos().size(), c.respostas.size());
  }
  // HEAD e PATCH levam "Authorization" mesmo com o token vazio; o sinal "+" é aceito no Upload-Offset.
  ServidorRoteiro s;
  // The sign is accepted on both the HEAD and the PATCH offsets, and the upload completes.
  s.Responder({criado, ComOffset(200, "+0"), ComOffset(204, "+1000"), Json(200, R"({"id":"t1"})")});
  Persistencia persistencia;
  ASSERT_TRUE(Cliente(s.Url(), "").EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {}));
  auto pedidos = s.Pedidos();
  // With an empty token, the creation POST omits Authorization while HEAD and PATCH still send it.
  EXPECT_FALSE(pedidos[0].Tem("Authorization"));
  EXPECT_TRUE(pedidos[1].Tem("Authorization"));
  EXPECT_EQ(pedidos[2].metodo, "PATCH");
  EXPECT_TRUE(pedidos[2].Tem("Authorization"));
  // A 1000-byte file fits in one part, so the PATCH body is the whole file.
  EXPECT_EQ(pedidos[2].corpo, teste::LerArquivo(arquivo));
}

TEST(EnvioRetomavel, EnvioQueOServicoEsqueceuRecomecaUmaVezEUmNovoNaoRecomeca) {
  Referencia ref;
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 5 * kMiB);
  Cliente c(ref.servico->Endereco(), "");
  Persistencia persistencia;
  // The record claims 4 of 5 MiB sent under an id the reference service does not know, so its
  // check answers 404 and the client restarts.
  auto id = c.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes,
                              UploadPersistido{"esquecido", 4 * kMiB, 5 * kMiB}, {});
  ASSERT_TRUE(id) << id.error().texto();
  // The reset to an empty record is persisted first; the new upload then gets a different id.
  EXPECT_EQ(persistencia.chamadas.at(0), (UploadPersistido{"", 0, 0}));
  EXPECT_NE(persistencia.chamadas.at(1).ID, "esquecido");
  // The restart sends the whole file again from 0, not from the old 4 MiB.
  EXPECT_EQ(OffsetsDasPartes(ref), (std::vector<std::string>{"0", "4194304"}));
  EXPECT_EQ(ref.AudioDoTrabalho(*id), teste::LerArquivo(arquivo));

  // Now the check answers 404 for a freshly created upload, which is not restarted.
  ref.Falhas({"consultar:404"});
  persistencia.chamadas.clear();
  auto r = c.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(ErroAPI::De(r.error())->Status, 404);
  // Only the creation record was persisted before the check failed.
  EXPECT_EQ(persistencia.chamadas.size(), 1u);
}

TEST(EnvioRetomavel, ServicoSemEnvioRetomavelResponde404Ou405NaCriacao) {
  // A service without the resumable protocol answers the creation with 404 or 405.
  for (const char* regra : {"criar:404", "criar:405"}) {
    SCOPED_TRACE(regra);
    Referencia ref;
    ref.Falhas({regra});
    auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 3000);
    Persistencia persistencia;
    auto r = Cliente(ref.servico->Endereco(), "")
                 .EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {});
    ASSERT_FALSE(r);
    auto api = ErroAPI::De(r.error());
    ASSERT_TRUE(api);
    // substr(6) takes the status digits after "criar:".
    EXPECT_EQ(api->Status, std::stoi(std::string(regra).substr(6)));
    EXPECT_TRUE(persistencia.chamadas.empty());  // nenhum id: o pipeline pode recorrer ao envio único
    EXPECT_EQ(ref.servico->Pedidos().size(), 1u);
  }
}

TEST(EnvioRetomavel, ParteRecusadaOuQuedaNoMeioRetomamDoOffsetConfirmado) {
  struct Caso {
    const char* regra;
    std::vector<std::string> offsets;
  } casos[] = {
      {"parte:409", {"0", "0", "4194304"}},
      {"parte:503", {"0", "0", "4194304"}},
      // A conexão cai com 1 MiB recebido: o serviço guarda o que chegou e o cliente segue dali.
      {"parte:derrubar=1048576", {"0", "1048576", "5242880"}},
  };
  // 409 and 503 leave nothing confirmed, so the part is resent at 0 and the next starts at 4 MiB.
  // A drop after 1 MiB resumes at 1048576, and the next part starts at 1048576 + 4194304 =
  // 5242880.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.regra);
    Referencia ref;
    ref.Falhas({caso.regra});
    auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 6 * kMiB);
    Cliente c(ref.servico->Endereco(), "");
    Pausas pausas;
    c.pausar = pausas.Fn();
    Persistencia persistencia;
    auto id = c.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {});
    ASSERT_TRUE(id) << id.error().texto();
    EXPECT_EQ(OffsetsDasPartes(ref), caso.offsets);
    // A single 300 ms pause after the one failed part.
    EXPECT_EQ(pausas.feitas, std::vector<std::chrono::milliseconds>{300ms});
    // Two checks: the first after creation and one after the failure.
    EXPECT_EQ(ref.Pedidos("consultar").size(), 2u);
    EXPECT_EQ(ref.AudioDoTrabalho(*id), teste::LerArquivo(arquivo));
  }
}

TEST(EnvioRetomavel, TresFalhasSemProgressoDesistemEProgressoZeraAContagem) {
  Referencia ref;
  ref.Falhas({"parte:503:3"});
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 3000);
  Cliente c(ref.servico->Endereco(), "");
  Pausas pausas;
  c.pausar = pausas.Fn();
  Persistencia persistencia;
  auto r = c.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (ErroAPI{"falha_simulada", "Falha simulada com status 503.", 503}.ComoErro()));
  // Three failures without progress bring the count to 3, and the part's 503 is returned.
  EXPECT_EQ(OffsetsDasPartes(ref), (std::vector<std::string>{"0", "0", "0"}));
  // Four checks: the initial one plus one after each failed part.
  EXPECT_EQ(ref.Pedidos("consultar").size(), 4u);

  // Duas falhas, uma queda que deixa 1000 bytes confirmados (progresso), mais duas falhas: ainda termina.
  Referencia ref2;
  // Two failures raise the count to 2, a drop that keeps 1000 bytes resets it, and two more
  // failures at 1000 raise it to 2 again, so the sixth part completes the 3000-byte file.
  ref2.Falhas({"parte:503:2", "parte:derrubar=1000", "parte:503:2"});
  // The recorder and the persistence are reused here; this half asserts neither.
  c = Cliente(ref2.servico->Endereco(), "");
  c.pausar = pausas.Fn();
  auto id = c.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_TRUE(id) << id.error().texto();
  EXPECT_EQ(OffsetsDasPartes(ref2), (std::vector<std::string>{"0", "0", "0", "1000", "1000", "1000"}));
  EXPECT_EQ(ref2.AudioDoTrabalho(*id), teste::LerArquivo(arquivo));
}

TEST(EnvioRetomavel, ParteRecusadaCom400VoltaNaHora) {
  Referencia ref;
  ref.Falhas({"parte:400"});
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 3000);
  Persistencia persistencia;
  auto r = Cliente(ref.servico->Endereco(), "").EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(ErroAPI::De(r.error())->Status, 400);
  EXPECT_EQ(ref.Pedidos("parte").size(), 1u);
  // A 400 on a part triggers no check, so only the initial one ran.
  EXPECT_EQ(ref.Pedidos("consultar").size(), 1u);

  ref.Falhas({"parte:vazio"});
  r = Cliente(ref.servico->Endereco(), "").EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_FALSE(r);
  // This rule also ends with the invalid-progress message, the same text LerOffset returns.
  EXPECT_EQ(r.error().texto(), "O servidor devolveu um progresso de envio inválido.");
}

TEST(EnvioRetomavel, ConclusaoSeRepeteComConferenciaEntreAsTentativas) {
  Referencia ref;
  ref.Falhas({"concluir:503:3"});
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 3000);
  Pausas pausas;
  Cliente c(ref.servico->Endereco(), "");
  c.pausar = pausas.Fn();
  Persistencia persistencia;
  auto r = c.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(ErroAPI::De(r.error())->Status, 503);
  std::vector<std::string> rotas;
  for (const auto& p : ref.servico->Pedidos()) rotas.push_back(p.rota);
  // Each failed completion is followed by a HEAD check; after the third, the error returns with no
  // further try.
  EXPECT_EQ(rotas, (std::vector<std::string>{"criar", "consultar", "parte", "concluir", "consultar", "concluir",
                                             "consultar", "concluir"}));
  // Completion retries never pause.
  EXPECT_TRUE(pausas.feitas.empty());

  // A quarta tentativa (outra execução do trabalho) conclui o mesmo envio.
  auto id = c.EnviarRetomavel(Contexto::Raiz(), persistencia.Fn(), arquivo, kOpcoes, persistencia.chamadas.back(), {});
  ASSERT_TRUE(id) << id.error().texto();
  // Still one part in total across both runs.
  EXPECT_EQ(ref.Pedidos("parte").size(), 1u);
}

TEST(EnvioRetomavel, RetomadaDepoisDeFecharEnviaSoOQueFaltaEPersistenciaQueFalhaEncerra) {
  Referencia ref;
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 10 * kMiB);
  Cliente c(ref.servico->Endereco(), "");
  // O aplicativo fecha logo depois de a primeira parte ser confirmada.
  auto ctx = Contexto::Raiz();
  Persistencia persistencia;
  // Cancels right after the first part's offset is persisted, so the next loop iteration sees the
  // cancel.
  persistencia.aoPersistir = [&](const UploadPersistido& u) -> Resultado<void> {
    if (u.Offset == 4 * kMiB) ctx->Cancelar();
    return {};
  };
  auto r = c.EnviarRetomavel(ctx, persistencia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Erro::Cancelado());

  Persistencia retomada;
  // The resume starts from the record at 4 MiB and sends only the two remaining parts.
  auto id = c.EnviarRetomavel(Contexto::Raiz(), retomada.Fn(), arquivo, kOpcoes, persistencia.chamadas.back(), {});
  ASSERT_TRUE(id) << id.error().texto();
  EXPECT_EQ(OffsetsDasPartes(ref), (std::vector<std::string>{"0", "4194304", "8388608"}));
  EXPECT_EQ(ref.AudioDoTrabalho(*id), teste::LerArquivo(arquivo));

  Persistencia cheia;
  // Persistence that always fails stops the upload at its first call, right after creation.
  cheia.aoPersistir = [](const UploadPersistido&) -> Resultado<void> { return Falha("Disco cheio."); };
  r = c.EnviarRetomavel(Contexto::Raiz(), cheia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().texto(), "Disco cheio.");
  // The second creation is this run's. No check follows it, so the count stays at two: one from
  // the first run and one from the resume.
  EXPECT_EQ(ref.Pedidos("criar").size(), 2u);
  EXPECT_EQ(ref.Pedidos("consultar").size(), 2u);
}

TEST(EnvioRetomavel, CancelamentoDuranteUmaParteOuAPausaDepoisDela) {
  Referencia ref;
  // Parts are answered only after a long delay, so the cancel arrives while the first part is in
  // flight.
  ref.Falhas({"parte:lento=60000"});
  auto arquivo = teste::ArquivoConhecido(ref.pasta / "audio.ogg", 3000);
  Cliente c(ref.servico->Endereco(), "");
  Persistencia persistencia;
  auto inicio = Contexto::Relogio::now();
  auto ctx = Contexto::Raiz();
  std::jthread cancelador([&] {
    std::this_thread::sleep_for(200ms);
    ctx->Cancelar();
  });
  auto r = c.EnviarRetomavel(ctx, persistencia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Erro::Cancelado());
  EXPECT_LT(Contexto::Relogio::now() - inicio, 20s);

  // Clears the slow rule before adding a 409 on the part.
  ref.servico->falhas().Limpar();
  ref.Falhas({"parte:409"});
  auto ctx2 = Contexto::Raiz();
  // The pause cancels ctx2 and then waits for real, so only the cancellation can end it quickly.
  c.pausar = [&](const Ctx& contexto, std::chrono::milliseconds) {
    ctx2->Cancelar();
    return pausa(contexto, 60s);
  };
  r = c.EnviarRetomavel(ctx2, persistencia.Fn(), arquivo, kOpcoes, {}, {});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), Erro::Cancelado());
}

}  // namespace
}  // namespace verbeta
