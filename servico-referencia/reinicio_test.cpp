// Teste do executável do serviço morto com SIGKILL no meio de um trabalho cortado em peças: reiniciado na
// mesma pasta e na mesma porta, ele termina o trabalho sem mandar de novo a peça já respondida, com os
// tempos de cada peça no seu lugar da gravação, e guarda o offset de um envio retomável.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "nucleo/api/cliente.h"
#include "nucleo/base/http.h"
#include "servico-referencia/apoio_motor_test.h"
#include "servico-referencia/plano_cortes.h"
#include "shell/processo_teste.h"
#include "testes/suporte/motor_substituto.h"

#ifndef VERBETA_SERVICO_REFERENCIA
#define VERBETA_SERVICO_REFERENCIA ""
#endif

namespace verbeta::referencia {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// O executável do serviço transcrevendo pelo substituto, uma peça de até 1 MB por vez.
std::unique_ptr<verbeta::teste::Processo> IniciarServico(const fs::path& pasta, const std::string& urlMotor,
                                                         const std::string& porta, std::string& endereco) {
  auto p = std::make_unique<verbeta::teste::Processo>(
      VERBETA_SERVICO_REFERENCIA,
      std::vector<std::string>{"--porta", porta, "--pasta", pasta.string(), "--motor", "openai", "--motor-url",
                               urlMotor, "--motor-limite-mb", "1", "--motor-paralelo", "1"},
      std::vector<std::string>{"VBT_MOTOR_CHAVE=chave-do-teste"});
  auto linha = p->Linha(20s);
  endereco = linha.value_or("");
  return p;
}

// Espera o substituto ter recebido `n` pedidos (respondidos ou não).
bool EsperarPedidos(const verbeta::teste::MotorSubstituto& m, std::size_t n) {
  for (auto fim = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < fim;
       std::this_thread::sleep_for(20ms))
    if (m.Pedidos().size() >= n) return true;
  return false;
}

TEST(Reinicio, ServicoMortoComAPeca2NoMotorTerminaSemRepetirAPeca1EGuardaOEnvio) {
  if (std::string_view(VERBETA_SERVICO_REFERENCIA).empty()) GTEST_SKIP() << "Sem o executável do serviço.";
  verbeta::teste::PastaTemporaria pasta;
  // Três minutos de falas e pausas em Opus de taxa constante (uns 2 MB): quatro peças de até 1 MB.
  teste::PadraoFalas padrao;
  const double duracao = 180;
  auto wav = pasta / "falas.wav", audio = pasta / "falas.ogg";
  verbeta::teste::RodarPrograma("ffmpeg", padrao.Argumentos(duracao, wav));
  verbeta::teste::RodarPrograma("ffmpeg", {"-v", "error", "-nostdin", "-y", "-i", wav.string(), "-ac", "1", "-ar",
                                           "16000", "-c:a", "libopus", "-b:a", "88k", "-vbr", "off", audio.string()});
  auto janelas = JanelasDeCorte(duracao, static_cast<std::int64_t>(fs::file_size(audio)), 1'000'000);
  ASSERT_TRUE(janelas && janelas->size() == 3) << "a gravação de teste não dá quatro peças: "
                                               << fs::file_size(audio) << " bytes";

  // A peça 1 responde logo; a 2 fica no substituto até o fim do teste.
  verbeta::teste::MotorSubstituto motor({.chave = "chave-do-teste"});
  ASSERT_TRUE(motor.Programar({"lento=0", "lento=600000"}));

  std::string endereco;
  auto servico = IniciarServico(pasta / "servico", motor.Url(), "0", endereco);
  ASSERT_FALSE(endereco.empty()) << "o serviço não informou o endereço";
  const auto porta = endereco.substr(endereco.rfind(':') + 1);
  Cliente cliente(endereco, "");
  cliente.intervalo = 50ms;
  auto id = cliente.Enviar(Contexto::Raiz(), {}, audio, {.DuracaoS = duracao}, "k");
  ASSERT_TRUE(id) << id.error().texto();

  // Um envio retomável aceito pela metade antes da morte.
  auto r = ExecutarHttp(Contexto::Raiz(), {.metodo = "POST", .url = endereco + "/v1/uploads",
                                           .corpo = R"({"bytes":10,"opcoes":{}})", .limiteCorpo = 4096});
  ASSERT_TRUE(r && r->status == 201);
  const auto envio = r->corpo.substr(r->corpo.find("\"id\":\"") + 6, 32);
  ASSERT_EQ(cliente.offset(Contexto::Raiz(), "PATCH", "/v1/uploads/" + envio, 0, "1234"), 4);

  ASSERT_TRUE(EsperarPedidos(motor, 2));
  auto antes = motor.Pedidos();
  ASSERT_EQ(antes[0].nomeArquivo, "peca-001.ogg");
  ASSERT_EQ(antes[0].status, 200);
  ASSERT_EQ(antes[1].nomeArquivo, "peca-002.ogg");
  ASSERT_EQ(antes[1].status, 0) << "a peça 2 devia estar no motor";
  // A resposta da peça 1 é guardada logo depois de chegar; a morte vem quando a peça 2 está no motor.
  servico->Sinal(SIGKILL);
  ASSERT_TRUE(servico->Esperar(10s).has_value());

  servico = IniciarServico(pasta / "servico", motor.Url(), porta, endereco);
  ASSERT_EQ(endereco, cliente.base()) << "o serviço não voltou no mesmo endereço";
  auto t = cliente.Acompanhar(Contexto::ComPrazo(Contexto::Raiz(), 120s), {}, *id);
  ASSERT_TRUE(t) << t.error().texto();

  // O substituto viu a peça 1 uma vez só; a peça 2 de novo, igual (o plano de cortes foi mantido).
  auto pedidos = motor.Pedidos();
  std::vector<std::string> nomes;
  for (const auto& p : pedidos) nomes.push_back(p.nomeArquivo);
  EXPECT_EQ(nomes, (std::vector<std::string>{"peca-001.ogg", "peca-002.ogg", "peca-002.ogg", "peca-003.ogg",
                                             "peca-004.ogg"}));
  ASSERT_EQ(pedidos.size(), 5u);
  EXPECT_EQ(pedidos[2].sha256Arquivo, pedidos[1].sha256Arquivo);
  for (std::size_t i = 0; i < pedidos.size(); ++i) EXPECT_EQ(pedidos[i].problemas, std::vector<std::string>{}) << i;

  // Duas falas por peça (a resposta do substituto vai de 0 a 6 s), na ordem e deslocadas pelo começo da
  // peça: cada peça depois da primeira começa numa pausa da gravação, perto da sua fronteira.
  const auto& falas = *t->Resultado->Segmentos;
  ASSERT_EQ(falas.size(), 8u);
  for (std::size_t i = 0; i < falas.size(); ++i) {
    EXPECT_EQ(falas[i].ID, "s" + std::to_string(i + 1));
    if (i > 0) {
      EXPECT_GE(falas[i].Inicio, falas[i - 1].Fim) << i;
    }
  }
  EXPECT_EQ(falas[0].Inicio, 0);
  for (std::size_t k = 1; k < 4; ++k) {
    const double inicio = falas[2 * k].Inicio;
    SCOPED_TRACE(inicio);
    EXPECT_NEAR(falas[2 * k + 1].Inicio, inicio + 2.4, 1e-6);
    EXPECT_GE(inicio, (*janelas)[k - 1].inicioS - 0.1);
    EXPECT_LE(inicio, (*janelas)[k - 1].fronteiraS + 0.1);
    const auto fala = padrao.Falas(duracao);
    EXPECT_TRUE(std::none_of(fala.begin(), fala.end(), [&](const auto& f) {
      return inicio > f.first + 0.1 && inicio < f.second - 0.1;
    })) << "o começo da peça " << k + 1 << " cai numa fala";
  }
  EXPECT_LE(falas.back().Fim, duracao);

  // O envio continua do offset 4.
  EXPECT_EQ(cliente.offset(Contexto::Raiz(), "HEAD", "/v1/uploads/" + envio, 0, {}), 4);
  EXPECT_EQ(cliente.offset(Contexto::Raiz(), "PATCH", "/v1/uploads/" + envio, 4, "567890"), 10);
}

}  // namespace
}  // namespace verbeta::referencia
