// Testes do serviço de referência pelo HTTP: token, recusas e limites de cada rota, rotas desconhecidas, falhas
// de resposta e o endpoint de controle.
#include "servico-referencia/servico.h"

#include <gtest/gtest.h>

#include "nucleo/base/http.h"
#include "testes/suporte/pasta_temporaria.h"

namespace verbeta::referencia {
namespace {

// Each test starts with a default service whose data folder is "dados" inside a temporary folder;
// a test that needs another configuration calls Iniciar again.
class ServicoTeste : public ::testing::Test {
 protected:
  void SetUp() override { Iniciar({}); }
  void Iniciar(ConfigServico config) {
    // The previous service is destroyed before the next one starts, because only one service may
    // lock a folder and a second Iniciar on the same folder fails.
    servico.reset();
    // The folder is always replaced here, so any pasta in the given config is ignored and the
    // service never falls back to its own temporary folder.
    config.pasta = pasta / "dados";
    servico = std::move(ServicoReferencia::Iniciar(std::move(config)).value());
  }
  RespostaHttp Pedir(std::string metodo, const std::string& caminho, std::vector<CabecalhoHttp> cabecalhos = {},
                     std::optional<std::string_view> corpo = std::nullopt) {
    PedidoHttp p{.metodo = std::move(metodo), .url = servico->Endereco() + caminho, .cabecalhos = std::move(cabecalhos),
                 .corpo = corpo, .limiteCorpo = 1 << 20};
    // A transport failure is recorded as a test failure and yields an empty RespostaHttp, so the
    // caller's status checks fail instead of the test crashing.
    auto r = ExecutarHttp(Contexto::Raiz(), p);
    EXPECT_TRUE(r) << caminho << ": " << r.error().texto();
    return r.value_or(RespostaHttp{});
  }
  std::string CriarEnvio(std::int64_t bytes) {
    auto r = Pedir("POST", "/v1/uploads", {}, R"({"bytes":)" + std::to_string(bytes) + "}");
    // Finds the id by plain text search: the marker `"id":"` is 6 characters long, and the id runs
    // up to the next quote, without parsing the JSON.
    auto inicio = r.corpo.find("\"id\":\"") + 6;
    return r.corpo.substr(inicio, r.corpo.find('"', inicio) - inicio);
  }
  // The offset is passed as a string so tests can send non-numeric values such as "x"; any content
  // type other than the default is expected to get 415.
  RespostaHttp Parte(const std::string& id, const std::string& offset, std::string_view dados,
                     const char* tipo = "application/offset+octet-stream") {
    return Pedir("PATCH", "/v1/uploads/" + id, {{"Content-Type", tipo}, {"Upload-Offset", offset}}, dados);
  }

  teste::PastaTemporaria pasta;
  std::unique_ptr<ServicoReferencia> servico;
};

TEST_F(ServicoTeste, TokenExigidoQuandoConfigurado) {
  Iniciar({.token = "abc"});
  // Each value is refused: empty header, token too short, token too long, and the right token
  // without the "Bearer " prefix.
  for (const char* valor : {"", "Bearer ab", "Bearer abcd", "abc"}) {
    auto r = Pedir("POST", "/v1/uploads", {{"Authorization", valor}}, R"({"bytes":10})");
    EXPECT_EQ(r.status, 401) << valor;
    EXPECT_NE(r.corpo.find("nao_autorizado"), std::string::npos);
  }
  // The control endpoint requires the token as well.
  EXPECT_EQ(Pedir("GET", "/_controle/pedidos").status, 401);
  EXPECT_EQ(Pedir("POST", "/v1/uploads", {{"Authorization", "Bearer abc"}}, R"({"bytes":10})").status, 201);
}

TEST_F(ServicoTeste, RecusasDoEnvioRetomavel) {
  // Zero bytes and 314572801 bytes (300 MiB plus one) are both size refusals; a 70000-space body
  // is refused by the body limit before any JSON is read.
  EXPECT_EQ(Pedir("POST", "/v1/uploads", {}, R"({"bytes":0})").status, 413);
  EXPECT_EQ(Pedir("POST", "/v1/uploads", {}, R"({"bytes":314572801})").status, 413);
  EXPECT_EQ(Pedir("POST", "/v1/uploads", {}, R"({"bytes":"dez"})").status, 400);
  EXPECT_EQ(Pedir("POST", "/v1/uploads", {}, std::string(70000, ' ') + R"({"bytes":10})").status, 413);

  auto id = CriarEnvio(10);
  // Against a declared 10 bytes: wrong type 415, unreadable offset 400, offset 5 while the server
  // holds 0 gives 409, 11 bytes exceed the total for 413, unknown id 404, and concluding before
  // all bytes arrive 409.
  EXPECT_EQ(Parte(id, "0", "12345", "application/octet-stream").status, 415);
  EXPECT_EQ(Parte(id, "x", "12345").status, 400);
  EXPECT_EQ(Parte(id, "5", "12345").status, 409);
  EXPECT_EQ(Parte(id, "0", "12345678901").status, 413);
  EXPECT_EQ(Parte("outro", "0", "1").status, 404);
  EXPECT_EQ(Pedir("POST", "/v1/uploads/" + id + "/concluir").status, 409);

  auto r = Parte(id, "0", "12345");
  EXPECT_EQ(r.status, 204);
  EXPECT_EQ(r.Cabecalho("Upload-Offset"), "5");
  EXPECT_EQ(Pedir("HEAD", "/v1/uploads/" + id).Cabecalho("Upload-Offset"), "5");
  EXPECT_EQ(Parte(id, "5", "67890").Cabecalho("Upload-Offset"), "10");
  // Concluding twice returns the same body, and after conclusion even an empty part at the final
  // offset 10 is refused with 409.
  auto primeira = Pedir("POST", "/v1/uploads/" + id + "/concluir");
  EXPECT_EQ(primeira.status, 200);
  EXPECT_EQ(Pedir("POST", "/v1/uploads/" + id + "/concluir").corpo, primeira.corpo);
  EXPECT_EQ(Parte(id, "10", "").status, 409);
}

TEST_F(ServicoTeste, RecusasDoEnvioMultipartEAudioAcimaDe200MB) {
  const std::string kTipo = "multipart/form-data; boundary=B";
  auto formulario = [](bool opcoes, bool audio) {
    std::string corpo;
    if (opcoes) corpo += "--B\r\nContent-Disposition: form-data; name=\"opcoes\"\r\n\r\n{\"duracaoS\":3}\r\n";
    if (audio)
      corpo += "--B\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"a.ogg\"\r\nContent-Type: audio/ogg\r\n\r\nxyz\r\n";
    return corpo + "--B--\r\n";
  };
  // Missing opcoes part, missing audio part and a non-multipart body are each 400; only the full
  // form creates a job.
  EXPECT_EQ(Pedir("POST", "/v1/transcricoes", {{"Content-Type", kTipo}}, formulario(false, true)).status, 400);
  EXPECT_EQ(Pedir("POST", "/v1/transcricoes", {{"Content-Type", kTipo}}, formulario(true, false)).status, 400);
  EXPECT_EQ(Pedir("POST", "/v1/transcricoes", {{"Content-Type", "application/json"}}, "{}").status, 400);
  EXPECT_EQ(Pedir("POST", "/v1/transcricoes", {{"Content-Type", kTipo}}, formulario(true, true)).status, 201);

  // 200 MiB + 1 byte de áudio, em blocos: recusado sem guardar nada.
  std::string cabeca = "--B\r\nContent-Disposition: form-data; name=\"opcoes\"\r\n\r\n{}\r\n"
                       "--B\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"a.ogg\"\r\n\r\n";
  const std::string pe = "\r\n--B--\r\n";
  std::int64_t restante = 200 * 1024 * 1024 + 1;
  bool cabecaEnviada = false, peEnviado = false;
  PedidoHttp p{.metodo = "POST", .url = servico->Endereco() + "/v1/transcricoes", .cabecalhos = {{"Content-Type", kTipo}},
               .limiteCorpo = 1 << 20};
  // The body is produced on demand: first the multipart head, then blocks of 'a' no larger than
  // the buffer until restante is zero, then the closing boundary once.
  p.leitorCorpo = [&](char* destino, std::size_t max) -> Resultado<std::size_t> {
    if (!cabecaEnviada) {
      cabecaEnviada = true;
      std::copy(cabeca.begin(), cabeca.end(), destino);
      return cabeca.size();
    }
    if (restante == 0 && !peEnviado) {
      peEnviado = true;
      std::copy(pe.begin(), pe.end(), destino);
      return pe.size();
    }
    // After the footer has gone out, restante is 0, so n is 0 and the empty read ends the body.
    auto n = static_cast<std::size_t>(std::min<std::int64_t>(restante, static_cast<std::int64_t>(max)));
    std::fill_n(destino, n, 'a');
    restante -= static_cast<std::int64_t>(n);
    return n;
  };
  auto r = ExecutarHttp(Contexto::Raiz(), p);
  ASSERT_TRUE(r) << r.error().texto();
  EXPECT_EQ(r->status, 413);
  // Nothing from the refused 200 MiB upload may remain among the received files.
  EXPECT_EQ(teste::ListarPasta(pasta / "dados" / "recebidos"), "");
  EXPECT_EQ(teste::ListarPasta(pasta / "dados" / "trabalhos").size(), 32u);  // só o trabalho aceito acima
}

TEST_F(ServicoTeste, RotasDesconhecidasEMetodosErrados) {
  auto r = Pedir("GET", "/v2/nada");
  EXPECT_EQ(r.status, 404);
  EXPECT_NE(r.corpo.find("\"erro\""), std::string::npos);
  r = Pedir("PUT", "/v1/uploads", {}, "x");
  EXPECT_EQ(r.status, 405);
  // A known path with the wrong method lists the accepted methods in Allow.
  EXPECT_EQ(r.Cabecalho("Allow"), "POST");
  EXPECT_EQ(Pedir("GET", "/v1/transcricoes/desconhecido").status, 404);
  EXPECT_EQ(Pedir("DELETE", "/v1/transcricoes/desconhecido").status, 404);

  Iniciar({.prefixo = "/api"});
  // The same relative paths still work after the restart because Endereco already ends with
  // "/api".
  EXPECT_EQ(Pedir("POST", "/v1/uploads", {}, R"({"bytes":1})").status, 201);  // o endereço já tem o prefixo
  EXPECT_TRUE(servico->Endereco().ends_with("/api"));
}

TEST_F(ServicoTeste, FalhasDeRespostaPeloEndpointDeControle) {
  auto id = CriarEnvio(3);
  Parte(id, "0", "abc");
  auto criado = Pedir("POST", "/v1/uploads/" + id + "/concluir").corpo;
  // Assumes the conclusion body begins with `{"id":"` (7 characters) followed by a 32-character
  // job id.
  auto trabalho = "/v1/transcricoes/" + criado.substr(7, 32);

  EXPECT_EQ(Pedir("POST", "/_controle/falhas", {}, "status:nada").status, 400);
  // Rules may be separated by LF or CRLF, and a blank line does not invalidate the body; each
  // following GET consumes one rule in order, and the fifth GET finds none left and gets 200.
  EXPECT_EQ(Pedir("POST", "/_controle/falhas", {}, "status:vazio\nstatus:html\r\nstatus:cortado\n\nstatus:302\n").status, 204);
  auto r = Pedir("GET", trabalho);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.corpo, "");
  r = Pedir("GET", trabalho);
  EXPECT_TRUE(r.corpo.starts_with("<!DOCTYPE html>"));
  r = Pedir("GET", trabalho);
  EXPECT_TRUE(r.falhaCorpo);
  r = Pedir("GET", trabalho);
  EXPECT_EQ(r.status, 302);
  EXPECT_TRUE(r.Cabecalho("Location"));
  EXPECT_TRUE(r.corpo.empty());
  EXPECT_EQ(Pedir("GET", trabalho).status, 200);

  // The dropped DELETE gets no response, so ExecutarHttp fails; once the rules are cleared, the
  // same DELETE returns 204, so the job was still there.
  EXPECT_EQ(Pedir("POST", "/_controle/falhas", {}, "apagar:derrubar:0").status, 204);
  EXPECT_FALSE(ExecutarHttp(Contexto::Raiz(), {.metodo = "DELETE", .url = servico->Endereco() + trabalho}));
  EXPECT_EQ(Pedir("DELETE", "/_controle/falhas").status, 204);
  EXPECT_EQ(Pedir("DELETE", trabalho).status, 204);

  r = Pedir("GET", "/_controle/pedidos");
  // The dropped request is logged with status 0; the part request keeps only protocol headers, in
  // the key order of std::map.
  EXPECT_NE(r.corpo.find(R"("rota":"apagar","cabecalhos":{},"partes":[],"bytesCorpo":0,"status":0})"), std::string::npos);
  EXPECT_NE(r.corpo.find(R"("rota":"parte","cabecalhos":{"Content-Length":"3","Content-Type":"application/offset+octet-stream","Upload-Offset":"0"})"),
            std::string::npos);
}

}  // namespace
}  // namespace verbeta::referencia
