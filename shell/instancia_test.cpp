// Uma sessão por pasta de dados: trava, soquete dos pedidos e entrega pela segunda partida.
#include "shell/instancia.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Situacao = PosseDados::Situacao;

struct Recebidos {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> arquivos;

  auto Guardar() {
    return [this](PedidoInstancia p) {
      {
        std::lock_guard trava(mu);
        arquivos.push_back(p.arquivo);
      }
      cv.notify_all();
    };
  }
  std::vector<std::string> Esperar(std::size_t n) {
    std::unique_lock trava(mu);
    cv.wait_for(trava, 5s, [&] { return arquivos.size() >= n; });
    return arquivos;
  }
};

TEST(Instancia, UmDonoPorPastaEOPedidoDaSegundaPartidaChegaAEle) {
  teste::PastaTemporaria pasta;
  // Uma pasta de caminho longo demais para um endereço de soquete comum também serve.
  for (const fs::path& dados : {pasta / "dados", pasta / std::string(120, 'p') / "Verbeta"}) {
    SCOPED_TRACE(dados.string());
    auto dono = PosseDados::Tomar(dados);
    ASSERT_EQ(dono.situacao(), Situacao::Dono);
    ASSERT_GE(dono.Escuta(), 0);
    struct stat st{};
    ASSERT_EQ(::stat((dados / "instancia.sock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto segunda = PosseDados::Tomar(dados);
    EXPECT_EQ(segunda.situacao(), Situacao::Ocupada);
    EXPECT_EQ(segunda.Escuta(), -1);

    Recebidos recebidos;
    {
      ReceptorPedidos receptor(dono.Escuta(), recebidos.Guardar());
      EXPECT_TRUE(EntregarPedido(dados, {"/home/ana/ata \"1\".vbt"}));
      EXPECT_TRUE(EntregarPedido(dados, {""}));
      EXPECT_EQ(recebidos.Esperar(2), (std::vector<std::string>{"/home/ana/ata \"1\".vbt", ""}));
    }

    // O dono sai (ou morre): a pasta fica livre e o soquete velho não atrapalha o próximo.
    dono = PosseDados();
    auto proximo = PosseDados::Tomar(dados);
    EXPECT_EQ(proximo.situacao(), Situacao::Dono);
  }
}

TEST(Instancia, SemReceptorOuComPedidoInvalidoAEntregaFalhaSemTravar) {
  teste::PastaTemporaria pasta;
  {
    auto mudo = PosseDados::Tomar(pasta / "mudo");
    ASSERT_EQ(mudo.situacao(), Situacao::Dono);
    // Ninguém atende o soquete: a segunda partida desiste no prazo.
    auto inicio = std::chrono::steady_clock::now();
    auto semResposta = EntregarPedido(pasta / "mudo", {"/x.vbt"}, 300ms);
    ASSERT_FALSE(semResposta);
    EXPECT_EQ(semResposta.error().texto(), "o Verbeta já está aberto com esta pasta de dados, mas não respondeu.");
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 3s);
  }

  auto dono = PosseDados::Tomar(pasta / "dados");
  ASSERT_EQ(dono.situacao(), Situacao::Dono);

  Recebidos recebidos;
  ReceptorPedidos receptor(dono.Escuta(), recebidos.Guardar());
  // Lixo no soquete não derruba o receptor nem chega ao aplicativo.
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un endereco{};
  endereco.sun_family = AF_UNIX;
  std::string caminho = (pasta / "dados" / "instancia.sock").string();
  std::copy(caminho.begin(), caminho.end(), endereco.sun_path);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
  ASSERT_EQ(::write(fd, "[[[\n", 4), 4);
  char resposta[8];
  EXPECT_EQ(::read(fd, resposta, sizeof resposta), 0);
  ::close(fd);
  EXPECT_TRUE(EntregarPedido(pasta / "dados", {"/y.vbt"}));
  EXPECT_EQ(recebidos.Esperar(1), std::vector<std::string>{"/y.vbt"});
}

TEST(Instancia, PastaQueNaoDeixaCriarATravaNaoImpedeOInicio) {
  teste::PastaTemporaria pasta;
  teste::EscreverArquivo(pasta / "arquivo", "x");
  // A sessão dirá o que há de errado com a pasta; aqui só não há trava a tomar.
  EXPECT_EQ(PosseDados::Tomar(pasta / "arquivo" / "Verbeta").situacao(), Situacao::SemTrava);
}

}  // namespace
}  // namespace verbeta
