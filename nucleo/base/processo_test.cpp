// Testes do Processo com programas reais do sistema (sh, printf, sleep).
#include "nucleo/base/processo.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace verbeta {
namespace {

// Uses EXPECT rather than ASSERT because it must return a value. On failure the test still gets
// the object and fails later.
Processo Rodar(const Ctx& ctx, const std::string& programa, const std::vector<std::string>& args) {
  auto p = Processo::Criar();
  EXPECT_TRUE(p.has_value());
  auto ok = p->Iniciar(ctx, programa, args);
  EXPECT_TRUE(ok.has_value()) << ok.error().texto();
  return std::move(*p);
}

Processo Shell(const Ctx& ctx, const std::string& script) { return Rodar(ctx, "/bin/sh", {"-c", script}); }

// Stops at the end of output or on a read error, and the error also fails the test.
std::vector<std::string> Linhas(Processo& p) {
  std::vector<std::string> linhas;
  for (;;) {
    auto l = p.LerLinha();
    EXPECT_TRUE(l.has_value());
    if (!l || !*l) return linhas;
    linhas.emplace_back(**l);
  }
}

// The names under /proc/self/fd are the numbers of this process's open descriptors.
std::set<std::string> DescritoresAbertos() {
  std::set<std::string> fds;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) fds.insert(e.path().filename());
  return fds;
}

// Vivo = existe e não é zumbi (num contêiner sem init quem colhe o neto pode demorar).
bool Vivo(int pid) {
  // The state letter follows the last ')' plus a space. For "123 (sleep) S 1 ..." the character at
  // fecha+2 is 'S'. rfind is used because the command name itself may contain ')'.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string resto;
  if (!std::getline(stat, resto)) return false;
  auto fecha = resto.rfind(')');
  return fecha != std::string::npos && resto.size() > fecha + 2 && resto[fecha + 2] != 'Z';
}

bool MorreLogo(int pid) {
  // Polls up to 200 times at 10 ms, about two seconds.
  for (int i = 0; i < 200 && Vivo(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !Vivo(pid);
}

TEST(Processo, EntregaLinhasEArgumentosSemShell) {
  auto ctx = Contexto::Raiz();
  // "\r\n" loses its "\r", the empty line is kept, and the final "c" without a newline is still
  // delivered.
  auto p = Shell(ctx, "printf 'a\\nb\\r\\n\\nc'");
  EXPECT_EQ(Linhas(p), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_TRUE(p.Esperar()->Sucesso());

  // Nada é interpretado: espaços, $() e ; chegam como estão.
  auto q = Rodar(ctx, "printf", {"%s|", "a b", "$(false)", ";", "*"});
  // printf repeats the format for each argument, hence the trailing "|" after every one.
  EXPECT_EQ(*q.LerTudo(1024), "a b|$(false)|;|*|");
  EXPECT_TRUE(q.Esperar()->Sucesso());
}

TEST(Processo, CortaLinhaLongaEDescartaOResto) {
  auto ctx = Contexto::Raiz();
  // 200000 'x' exceed kMaxLinha (65536). The first 65536 come as one line, the rest up to the
  // newline are discarded, and then "fim" arrives.
  auto p = Shell(ctx, "head -c 200000 /dev/zero | tr '\\0' x; echo; echo fim");
  auto linhas = Linhas(p);
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0], std::string(Processo::kMaxLinha, 'x'));
  EXPECT_EQ(linhas[1], "fim");
  EXPECT_TRUE(p.Esperar()->Sucesso());
}

TEST(Processo, ErroPadraoGrandeNaoTravaESoGuardaOInicio) {
  auto ctx = Contexto::Raiz();
  // 1 MiB on stderr would fill its pipe unless it is read together with stdout. The 300000 bytes
  // after "ok" are left unread for Esperar to drain.
  auto p = Shell(ctx, "head -c 1048576 /dev/zero | tr '\\0' e >&2; echo ok; head -c 300000 /dev/zero");
  auto linhas = p.LerLinha();
  ASSERT_TRUE(linhas && *linhas);
  EXPECT_EQ(**linhas, "ok");
  // Esperar drena a saída que ninguém leu.
  EXPECT_TRUE(p.Esperar()->Sucesso());
  EXPECT_EQ(p.Erros(), std::string(Processo::kMaxErros, 'e'));
}

TEST(Processo, LerTudoRespeitaOLimite) {
  auto ctx = Contexto::Raiz();
  auto p = Shell(ctx, "printf 0123456789");
  // With limit 4 only "0123" is kept. The remaining six bytes are read and dropped.
  EXPECT_EQ(*p.LerTudo(4), "0123");
  EXPECT_TRUE(p.Esperar()->Sucesso());
}

TEST(Processo, LerBlocoEntregaSaidaBinariaGrandeInteiraEmPedacos) {
  auto ctx = Contexto::Raiz();
  // The internal buffer holds 2 * kMaxLinha = 131072 bytes, so 300004 bytes must come in more than
  // one block. The leading NUL checks binary data passes through.
  auto p = Shell(ctx, "printf 'a\\000b'; head -c 300000 /dev/zero; printf z");
  std::string tudo;
  int pedacos = 0;
  for (;;) {
    auto bloco = p.LerBloco();
    ASSERT_TRUE(bloco) << bloco.error().texto();
    if (bloco->empty()) break;
    tudo += *bloco;
    ++pedacos;
  }
  // 3 bytes of "a\0b" + 300000 zeros + "z" = 300004.
  EXPECT_EQ(tudo.size(), 300004u);
  EXPECT_EQ(tudo.substr(0, 3), std::string("a\0b", 3));
  EXPECT_EQ(tudo.back(), 'z');
  EXPECT_GT(pedacos, 1);
  // After the end, further calls keep returning empty.
  EXPECT_TRUE(p.LerBloco()->empty());
  EXPECT_TRUE(p.Esperar()->Sucesso());
}

TEST(Processo, InformaCodigoESinal) {
  struct Caso {
    std::string script;
    int codigo, sinal;
  };
  // kill -9 $$ kills the shell itself, so there is no exit code (-1) and the signal is 9.
  for (const auto& c : {Caso{"exit 0", 0, 0}, Caso{"exit 3", 3, 0}, Caso{"kill -9 $$", -1, 9}}) {
    auto ctx = Contexto::Raiz();
    auto p = Shell(ctx, c.script);
    auto fim = p.Esperar();
    ASSERT_TRUE(fim) << c.script;
    EXPECT_EQ(fim->codigo, c.codigo) << c.script;
    EXPECT_EQ(fim->sinal, c.sinal) << c.script;
  }
}

TEST(Processo, ProgramaInexistenteFalhaAoIniciar) {
  // One path has a slash and one name is looked up in PATH. Both must fail inside Iniciar with a
  // system error.
  for (std::string programa : {"/nao/existe/ffmpeg", "verbeta-programa-que-nao-existe"}) {
    auto p = Processo::Criar();
    ASSERT_TRUE(p);
    auto ok = p->Iniciar(Contexto::Raiz(), programa, {});
    ASSERT_FALSE(ok) << programa;
    EXPECT_EQ(ok.error().tipo(), TipoErro::Sistema);
  }
}

TEST(Processo, CancelarMataOGrupoInteiroEAcordaALeitura) {
  auto ctx = Contexto::Raiz();
  // O neto segura a saída aberta: só o grupo morto e o despertar deixam a leitura terminar.
  auto p = Shell(ctx, "sleep 100 & echo $!; sleep 100");
  auto primeira = p.LerLinha();
  ASSERT_TRUE(primeira && *primeira);
  const int neto = std::stoi(std::string(**primeira));
  const int filho = p.Pid();

  // Cancels from another thread 50 ms later while LerLinha is blocked in poll.
  std::jthread cancelar([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ctx->Cancelar();
  });
  auto linha = p.LerLinha();
  ASSERT_FALSE(linha);
  EXPECT_TRUE(linha.error().cancelado());
  auto fim = p.Esperar();
  ASSERT_TRUE(fim);
  EXPECT_EQ(fim->sinal, SIGKILL);
  // -1 because Esperar already reaped the child.
  EXPECT_EQ(::waitpid(filho, nullptr, WNOHANG), -1);  // já colhido
  EXPECT_TRUE(MorreLogo(neto));
}

TEST(Processo, ContextoJaCanceladoMataAoIniciar) {
  auto ctx = Contexto::Raiz();
  // Canceled before Iniciar, so the AoCancelar action runs at once and kills the new program.
  ctx->Cancelar();
  auto p = Shell(ctx, "sleep 100");
  auto linha = p.LerLinha();
  ASSERT_FALSE(linha);
  EXPECT_TRUE(linha.error().cancelado());
  EXPECT_EQ(p.Esperar()->sinal, SIGKILL);
}

TEST(Processo, DestrutorMataEColheQuemNaoFoiEsperado) {
  int pid;
  {
    auto ctx = Contexto::Raiz();
    auto p = Shell(ctx, "sleep 100");
    pid = p.Pid();
    ASSERT_GT(pid, 0);
  }
  errno = 0;
  // ECHILD shows the destructor already reaped the child.
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(Vivo(pid));
}

TEST(Processo, DescritoresNaoVazamParaOutrosProgramasNemFicamAbertos) {
  const auto antes = DescritoresAbertos();
  {
    auto ctx = Contexto::Raiz();
    auto a = Shell(ctx, "sleep 100");
    // "sh" becomes $0, so the loop sees only the descriptor numbers. The script echoes each one
    // that exists in its own /proc/$$/fd.
    std::vector<std::string> args = {"-c", "for f; do [ -e /proc/$$/fd/$f ] && echo $f; done; true", "sh"};
    // Passes the descriptors opened since `antes`, including those `a` holds.
    for (const auto& fd : DescritoresAbertos())
      if (!antes.contains(fd)) args.push_back(fd);
    // Guards against the check passing vacuously with no new descriptor.
    ASSERT_GT(args.size(), 3u);
    auto b = Rodar(ctx, "/bin/sh", args);
    // Empty output means `b` inherited none of `a`'s descriptors.
    EXPECT_EQ(*b.LerTudo(1024), "");
    EXPECT_TRUE(b.Esperar()->Sucesso());
  }
  // After both objects are destroyed, exactly the original descriptors remain.
  EXPECT_EQ(DescritoresAbertos(), antes);
}

// O aplicativo morto no meio (kill -9): o programa que ele iniciou não segue rodando sozinho.
TEST(Processo, ProgramaMorreJuntoComQuemOIniciou) {
  int cano[2];
  ASSERT_EQ(::pipe(cano), 0);
  // The forked child plays the application: it starts sleep 30, sends the pid through the pipe,
  // and pauses forever.
  const pid_t app = ::fork();
  ASSERT_GE(app, 0);
  if (app == 0) {
    ::close(cano[0]);
    auto p = Processo::Criar();
    int pid = -1;
    if (p && p->Iniciar(Contexto::Raiz(), "sleep", {"30"})) pid = p->Pid();
    [[maybe_unused]] auto n = ::write(cano[1], &pid, sizeof pid);
    // pause keeps the starting thread alive, so only killing the whole application can end the
    // program.
    for (;;) ::pause();
  }
  ::close(cano[1]);
  int programa = -1;
  ASSERT_EQ(::read(cano[0], &programa, sizeof programa), static_cast<ssize_t>(sizeof programa));
  ::close(cano[0]);
  ASSERT_GT(programa, 0);
  EXPECT_TRUE(Vivo(programa));
  ::kill(app, SIGKILL);
  ::waitpid(app, nullptr, 0);
  // The program must die after its starter is killed, without anyone canceling it.
  EXPECT_TRUE(MorreLogo(programa));
  ::kill(programa, SIGKILL);  // sem sobra quando o teste falha
}

}  // namespace
}  // namespace verbeta
