// Figuras de desempenho do shell: início da janela, memória do núcleo, ida e volta da ponte e saltos no áudio.
// Imprime números; não afirma nada. Rode depois de compilar: build/shell/bench_shell
#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <thread>

#include "nucleo/base/id.h"
#include "nucleo/documento/repositorio.h"
#include "nucleo/servico/registros_json.h"
#include "shell/processo_teste.h"
#include "shell/servidor_teste.h"
#include "shell/sessao_teste.h"
#include "testes/suporte/documentos.h"

// Sem WebKitGTK não há janela nem piso para medir.
#ifndef VERBETA_JANELA_MINIMA
#define VERBETA_JANELA_MINIMA ""
#endif

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

double Percentil(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Writes estado.json with that many finished jobs, each pointing to a document with its own ID, so
// the core starts with a full list.
void EscreverEstadoCom(const fs::path& dados, int trabalhos) {
  std::vector<RegistroTrabalho> lista;
  for (int i = 0; i < trabalhos; ++i) {
    RegistroTrabalho r;
    r.ID = NovoID();
    r.Titulo = "Audiência " + std::to_string(i);
    r.Estado = "pronto";
    r.Progresso = 1;
    r.DocumentoID = r.ID;
    r.Original = "/home/ana/gravacoes/audiencia-" + std::to_string(i) + ".mp3";
    r.Novo = {r.Titulo, "juridico", MapaTexto{{"processo", "0001234-56.2025.8.26.0100"}}, std::nullopt, true, 2};
    lista.push_back(std::move(r));
  }
  fs::create_directories(dados);
  Configuracoes config{"/home/ana/Documentos/Verbeta", "https://transcricao.exemplo.com.br/v1", "ffmpeg", "ffprobe"};
  std::ofstream(dados / "estado.json") << *CodificarPersistencia(lista, config, {});
}

// Returns the number after the given label in /proc/<pid>/status, or -1 when the label is missing.
// With "Threads:" it yields a thread count, not KiB.
long RssKiB(int pid, const char* campo = "VmRSS:") {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string linha;
  while (std::getline(status, linha))
    if (linha.starts_with(campo)) return std::stol(linha.substr(std::strlen(campo)));
  return -1;
}

// Memória residente do modo navegador (sem janela: só o núcleo e o servidor), parado e com 1.000 trabalhos.
void MedirMemoria(int trabalhos) {
  teste::PastaTemporaria pasta;
  if (trabalhos) EscreverEstadoCom(pasta / "dados" / "Verbeta", trabalhos);
  // Runs the real executable in browser mode, with its data and documents folders redirected into
  // the temporary folder.
  teste::Processo p(VERBETA_EXECUTAVEL, {"--navegador"},
                    {"LOCALAPPDATA=" + (pasta / "dados").string(), "XDG_DOCUMENTS_DIR=" + (pasta / "docs").string()});
  // The process's first output line within 10 s is the address to log in with. Without a session
  // nothing is printed.
  auto sessao = teste::EntrarPeloEndereco(p.Linha(10s).value_or(""));
  if (!sessao) return;
  httplib::Client c = sessao->Cliente();
  // Twenty Estado calls and TelaPronta, then a 300 ms pause, so resident memory is read after the
  // bridge and screen-ready path have run.
  for (int i = 0; i < 20; ++i) c.Post("/_ponte/Estado", "[]", "application/json");
  c.Post("/_ponte/TelaPronta", "[]", "application/json");
  std::this_thread::sleep_for(300ms);
  std::printf("memoria residente do nucleo, %d trabalhos: %.1f MiB (anonima, heap e pilhas: %.1f MiB)\n", trabalhos,
              static_cast<double>(RssKiB(p.Pid())) / 1024, static_cast<double>(RssKiB(p.Pid(), "RssAnon:")) / 1024);
  std::printf("  fios do processo: %ld\n", RssKiB(p.Pid(), "Threads:"));
  // SIGTERM with a 5 s wait before the temporary folder is removed.
  p.Sinal(SIGTERM);
  p.Esperar(5s);
}

void MedirPonte() {
  teste::AppDeTeste t(false);
  EscreverEstadoCom(t.pasta / "dados", 1000);
  t.app->startup(t.ctx);
  CentralEventos eventos;
  // An in-process server on port 0 picks any free port. The core is started over the 1,000-job
  // state written above.
  ServidorLocal servidor(*t.app, eventos);
  if (!servidor.Iniciar(0)) return;
  auto sessao = teste::EntrarPeloEndereco(servidor.Endereco());
  if (!sessao) return;
  httplib::Client c = sessao->Cliente();
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);  // como os navegadores
  std::vector<double> ms;
  std::size_t bytes = 0;
  // 300 round trips on one keep-alive connection. Only the last body size is kept for the summary
  // line.
  for (int i = 0; i < 300; ++i) {
    auto inicio = Relogio::now();
    auto r = c.Post("/_ponte/Estado", "[]", "application/json");
    ms.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
    if (r) bytes = r->body.size();
    // Prints the first reply only when it is shorter than 1000 bytes, so an unexpectedly small
    // answer can be seen.
    if (i == 0 && r && bytes < 1000) std::printf("resposta: %s\n", r->body.c_str());
  }
  std::printf("ponte Estado com 1.000 trabalhos (%zu bytes): p50 %.2f ms, p99 %.2f ms\n", bytes, Percentil(ms, 0.5),
              Percentil(ms, 0.99));
  servidor.Parar();
}

void MedirSaltos() {
  teste::ServidorDeTeste s;
  fs::path gravacao = s.t.pasta / "longa.mp3";
  {
    std::ofstream f(gravacao, std::ios::binary);
    std::string bloco(1 << 20, 'x');
    // A 64 MiB file of one byte value is enough to measure seeking, not decoding.
    for (int i = 0; i < 64; ++i) f << bloco;
  }
  Documento d = teste::DocumentoValido();
  (void)Repositorio(s.t.pasta / "docs").Salvar(gravacao.string(), d);
  s.t.anfitriao.dialogos.respostas.push_back(std::vector<std::string>{(s.t.pasta / "docs" / (d.ID + ".vbt")).string()});
  std::string url = (*s.t.app->AbrirDocumento(""))->audioUrl;
  auto c = s.Cliente();
  c.set_tcp_nodelay(true);
  std::mt19937_64 aleatorio(7);
  std::vector<double> ms;
  for (int i = 0; i < 400; ++i) {
    // Starts fall in [0, 63 MiB), so at least 1 MiB always remains and every capped reply is
    // exactly 1 MiB. Seed 7 repeats the same offsets on each run.
    auto inicio = aleatorio() % (63u << 20);
    auto t0 = Relogio::now();
    auto r = c.Get(url, {{"Range", "bytes=" + std::to_string(inicio) + "-"}});
    ms.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
    if (!r || r->body.size() != (1u << 20)) std::printf("resposta inesperada\n");
  }
  std::printf("salto no audio (resposta de 1 MiB): p50 %.2f ms, p99 %.2f ms\n", Percentil(ms, 0.5), Percentil(ms, 0.99));
}

// A página do piso: vazia, muda o título depois de dois quadros de animação, como a interface chama TelaPronta.
constexpr const char* kPaginaPiso =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>piso</title></head><body><script>"
    "requestAnimationFrame(()=>requestAnimationFrame(()=>{document.title='pronto'}))</script></body></html>";

struct Medida {
  double desdeMain = 0;  // telaProntaMs, ou o que o piso conta desde o seu main
  double desdeExec = 0;  // visto pelo benchmark, desde o posix_spawn
};

std::vector<std::string> AmbienteJanela(const teste::PastaTemporaria& pasta, const std::string& tela) {
  return {"DISPLAY=" + tela, "HOME=" + pasta.caminho().string(), "LOCALAPPDATA=" + (pasta / "dados").string(),
          "XDG_DOCUMENTS_DIR=" + (pasta / "docs").string(), "XDG_CACHE_HOME=" + (pasta / "cache").string(),
          "XDG_CONFIG_HOME=" + (pasta / "config").string(), "XDG_RUNTIME_DIR=" + (pasta / "run").string()};
}

std::optional<Medida> MedirVerbeta(const std::string& executavel, const std::string& tela) {
  teste::PastaTemporaria pasta;
  fs::path medida = pasta / "medida.json";
  // XDG_RUNTIME_DIR is created owner-only (0700) before launch.
  fs::create_directories(pasta / "run");
  fs::permissions(pasta / "run", fs::perms::owner_all);
  auto ambiente = AmbienteJanela(pasta, tela);
  // VBT_MEDIR asks the executable to write its timing to the given file. The benchmark polls every
  // 2 ms, for up to 60 s, until that file exists.
  ambiente.insert(ambiente.end(), {"VBT_MEDIR=1", "VBT_MEDIR_DESTINO=" + medida.string()});
  auto inicio = Relogio::now();
  teste::Processo v(executavel, {}, ambiente);
  auto prazo = inicio + 60s;
  while (!fs::exists(medida) && Relogio::now() < prazo) std::this_thread::sleep_for(2ms);
  const double exec = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
  const std::string texto = teste::LerArquivo(medida);
  v.Sinal(SIGTERM);
  v.Esperar(20s);
  // desdeMain is the number after the file's first ':'. A file that never appeared reads empty and
  // yields no measurement.
  auto p = texto.find(':');
  if (p == std::string::npos) return std::nullopt;
  return Medida{std::stod(texto.substr(p + 1)), exec};
}

std::optional<Medida> MedirPiso(const std::string& url, const std::string& tela) {
  teste::PastaTemporaria pasta;
  fs::create_directories(pasta / "run");
  fs::permissions(pasta / "run", fs::perms::owner_all);
  auto inicio = Relogio::now();
  // The minimal window prints one line, its time since its own main. The wait for that line gives
  // desdeExec.
  teste::Processo p(VERBETA_JANELA_MINIMA, {url}, AmbienteJanela(pasta, tela));
  auto linha = p.Linha(60s);
  const double exec = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
  p.Sinal(SIGTERM);
  p.Esperar(20s);
  if (!linha) return std::nullopt;
  return Medida{std::stod(*linha), exec};
}

// O início da janela sob Xvfb, em rodadas alternadas com o piso (GTK + WebKitGTK sem nada nosso, página vazia
// do mesmo tipo de servidor local) e, quando dado, com um executável anterior: a máquina é ruidosa, então só
// as figuras da mesma execução se comparam. telaProntaMs conta a partir do main (que já carrega GTK e WebKit);
// "desde o exec" inclui carregar o executável e as bibliotecas, igual para todos.
void MedirJanela(int rodadas, const std::string& anterior) {
  // Skipped when no minimal window was built or Xvfb is not on the PATH.
  if (std::string_view(VERBETA_JANELA_MINIMA).empty() || std::system("command -v Xvfb > /dev/null 2>&1") != 0) return;
  std::string tela;
  auto x = teste::IniciarXvfb(tela);
  if (!x) return;
  httplib::Server pagina;
  pagina.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content(kPaginaPiso, "text/html"); });
  // The floor's page is served from any free loopback port. stop() later ends listen, and the
  // jthread joins when the function returns.
  const int porta = pagina.bind_to_any_port("127.0.0.1");
  std::jthread servidor([&pagina] { pagina.listen_after_bind(); });
  const std::string url = "http://127.0.0.1:" + std::to_string(porta) + "/";

  struct Variante {
    std::string nome;
    std::function<std::optional<Medida>()> medir;
    std::vector<Medida> medidas;
  };
  std::vector<Variante> variantes;
  variantes.push_back({"piso", [&] { return MedirPiso(url, tela); }, {}});
  if (!anterior.empty()) variantes.push_back({"anterior", [&] { return MedirVerbeta(anterior, tela); }, {}});
  variantes.push_back({"verbeta", [&] { return MedirVerbeta(VERBETA_EXECUTAVEL, tela); }, {}});
  // Variants run in turn within each round (floor, previous, current), so machine drift affects
  // them alike. A failed run is reported and left out of the medians.
  for (int i = 0; i < rodadas; ++i) {
    for (auto& v : variantes) {
      auto m = v.medir();
      if (!m) {
        std::printf("janela sob Xvfb, rodada %d, %s: sem medida\n", i + 1, v.nome.c_str());
        continue;
      }
      v.medidas.push_back(*m);
      std::printf("janela sob Xvfb, rodada %d, %s: desde o main %.0f ms, desde o exec %.0f ms\n", i + 1, v.nome.c_str(),
                  m->desdeMain, m->desdeExec);
    }
  }
  pagina.stop();

  // Median of one Medida field, chosen through a pointer to member. Empty lists give 0.
  auto mediana = [](const std::vector<Medida>& ms, double Medida::*campo) {
    std::vector<double> v;
    for (const auto& m : ms) v.push_back(m.*campo);
    return v.empty() ? 0.0 : Percentil(v, 0.5);
  };
  const auto& piso = variantes.front().medidas;
  for (const auto& v : variantes) {
    const double main = mediana(v.medidas, &Medida::desdeMain), exec = mediana(v.medidas, &Medida::desdeExec);
    std::printf("janela, %s (%zu rodadas): mediana desde o main %.0f ms, desde o exec %.0f ms", v.nome.c_str(),
                v.medidas.size(), main, exec);
    // The floor row is recognized by address and skipped. Both ratios divide by the floor's
    // desdeExec median.
    if (&v.medidas != &piso && !piso.empty()) {
      std::printf("; em relação ao piso: telaProntaMs %.2fx o piso desde o exec, desde o exec %.2fx",
                  main / mediana(piso, &Medida::desdeExec), exec / mediana(piso, &Medida::desdeExec));
    }
    std::printf("\n");
  }
}

}  // namespace
}  // namespace verbeta

// bench_shell [--rodadas N] [--anterior EXECUTAVEL] [--so-janela]
// --anterior: um verbeta de antes da mudança (com o seu verbeta-janela.so ao lado), medido nas mesmas rodadas.
int main(int argc, char** argv) {
  int rodadas = 7;
  std::string anterior;
  bool soJanela = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--rodadas" && i + 1 < argc) {
      // Defaults to 7 rounds. A non-numeric value reads as 0 and is raised to 1.
      rodadas = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--anterior" && i + 1 < argc) {
      anterior = argv[++i];
    } else if (a == "--so-janela") {
      soJanela = true;
    } else {
      std::fprintf(stderr, "uso: bench_shell [--rodadas N] [--anterior EXECUTAVEL] [--so-janela]\n");
      return 2;
    }
  }
  // The window is always measured first. --so-janela stops right after, skipping memory, bridge
  // and seeks.
  verbeta::MedirJanela(rodadas, anterior);
  if (soJanela) return 0;
  verbeta::MedirMemoria(0);
  verbeta::MedirMemoria(1000);
  verbeta::MedirPonte();
  verbeta::MedirSaltos();
}
