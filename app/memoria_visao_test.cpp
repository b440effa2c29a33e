// A meta de memória da visão web com um runtime falso e a linha de VBT_MEMORIA_LOG.
#include "app/memoria_visao.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>

#include "testes/suporte/pasta_temporaria.h"

namespace verbeta {
namespace {

struct RuntimeFalso : VisaoWeb {
  bool ativa = true;
  bool oferece = true;
  std::uint32_t codigo = 0;
  std::vector<int> niveis;

  struct Interface : interfaceMemoria {
    RuntimeFalso* r;
    explicit Interface(RuntimeFalso* runtime) : r(runtime) {}
    std::uint32_t DefinirNivel(int nivel) override {
      r->niveis.push_back(nivel);
      return r->codigo;
    }
  };
  bool Ativa() const override { return ativa; }
  std::unique_ptr<interfaceMemoria> PedirInterfaceMemoria() override {
    return oferece ? std::make_unique<Interface>(this) : nullptr;
  }
};

TEST(MemoriaVisao, DefineONivelERegistraCadaMudanca) {
  teste::PastaTemporaria pasta;
  auto log = pasta / "memoria.log";
  setenv("VBT_MEMORIA_LOG", log.c_str(), 1);
  RuntimeFalso r;
  DefinirMemoriaBaixa(r, true);
  DefinirMemoriaBaixa(r, false);
  r.codigo = 0x80004005u;
  DefinirMemoriaBaixa(r, true);
  EXPECT_EQ(r.niveis, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(teste::LerArquivo(log), "baixo=true hresult=0\nbaixo=false hresult=0\nbaixo=true hresult=2147500037\n");
  struct stat st{};
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Sem a interface, ou sem visão web, nada acontece e nada é registrado.
  r.oferece = false;
  DefinirMemoriaBaixa(r, false);
  r.oferece = true;
  r.ativa = false;
  DefinirMemoriaBaixa(r, false);
  EXPECT_EQ(r.niveis.size(), 3u);
  std::string linhas = teste::LerArquivo(log);
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), '\n'), 3);

  // Sem VBT_MEMORIA_LOG o nível muda, mas nada é escrito.
  unsetenv("VBT_MEMORIA_LOG");
  r.ativa = true;
  DefinirMemoriaBaixa(r, true);
  EXPECT_EQ(r.niveis.size(), 4u);
}

}  // namespace
}  // namespace verbeta
