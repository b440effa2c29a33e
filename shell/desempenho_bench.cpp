// Figuras de desempenho do shell: início da janela, memória do núcleo, ida e volta da ponte e saltos no áudio.
// Imprime números; não afirma nada. Rode depois de compilar: build/shell/bench_shell
#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <thread>

#include "nucleo/base/id.h"
#include "nucleo/documento/repositorio.h"
#include "nucleo/servico/registros_json.h"
#include "shell/processo_teste.h"
#include "shell/servidor_teste.h"
#include "testes/suporte/documentos.h"

namespace verbeta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

double Percentil(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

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
  teste::Processo p(VERBETA_EXECUTAVEL, {"--navegador"},
                    {"LOCALAPPDATA=" + (pasta / "dados").string(), "XDG_DOCUMENTS_DIR=" + (pasta / "docs").string()});
  auto linha = p.Linha(10s).value_or("");
  std::smatch m;
  if (!std::regex_match(linha, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/\?t=([0-9a-f]{32}))"))) return;
  httplib::Client c("127.0.0.1", std::stoi(m[1]));
  c.set_default_headers({{"Cookie", "vbt=" + m[2].str()}, {"X-Verbeta-Token", m[2].str()}});
  for (int i = 0; i < 20; ++i) c.Post("/_ponte/Estado", "[]", "application/json");
  c.Post("/_ponte/TelaPronta", "[]", "application/json");
  std::this_thread::sleep_for(300ms);
  std::printf("memoria residente do nucleo, %d trabalhos: %.1f MiB (anonima, heap e pilhas: %.1f MiB)\n", trabalhos,
              static_cast<double>(RssKiB(p.Pid())) / 1024, static_cast<double>(RssKiB(p.Pid(), "RssAnon:")) / 1024);
  std::printf("  fios do processo: %ld\n", RssKiB(p.Pid(), "Threads:"));
  p.Sinal(SIGTERM);
  p.Esperar(5s);
}

void MedirPonte() {
  teste::AppDeTeste t(false);
  EscreverEstadoCom(t.pasta / "dados", 1000);
  t.app->startup(t.ctx);
  CentralEventos eventos;
  ServidorLocal servidor(*t.app, eventos);
  if (!servidor.Iniciar(0)) return;
  std::string endereco = servidor.Endereco();
  httplib::Client c("127.0.0.1", servidor.Porta());
  const std::string token = endereco.substr(endereco.find("?t=") + 3);
  c.set_default_headers({{"Cookie", "vbt=" + token}, {"X-Verbeta-Token", token}});
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);  // como os navegadores
  std::vector<double> ms;
  std::size_t bytes = 0;
  for (int i = 0; i < 300; ++i) {
    auto inicio = Relogio::now();
    auto r = c.Post("/_ponte/Estado", "[]", "application/json");
    ms.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count());
    if (r) bytes = r->body.size();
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
    auto inicio = aleatorio() % (63u << 20);
    auto t0 = Relogio::now();
    auto r = c.Get(url, {{"Range", "bytes=" + std::to_string(inicio) + "-"}});
    ms.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - t0).count());
    if (!r || r->body.size() != (1u << 20)) std::printf("resposta inesperada\n");
  }
  std::printf("salto no audio (resposta de 1 MiB): p50 %.2f ms, p99 %.2f ms\n", Percentil(ms, 0.5), Percentil(ms, 0.99));
}

// telaProntaMs conta a partir do main; "desde o exec" inclui também carregar o executável e as bibliotecas.
void MedirJanela() {
  if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) return;
  std::string tela;
  auto x = teste::IniciarXvfb(tela);
  if (!x) return;
  std::vector<double> medidas, desdeExec;
  for (int i = 0; i < 7; ++i) {
    teste::PastaTemporaria pasta;
    fs::path medida = pasta / "medida.json";
    fs::create_directories(pasta / "run");
    fs::permissions(pasta / "run", fs::perms::owner_all);
    auto inicio = Relogio::now();
    teste::Processo v(VERBETA_EXECUTAVEL, {},
                      {"DISPLAY=" + tela, "HOME=" + pasta.caminho().string(), "LOCALAPPDATA=" + (pasta / "dados").string(),
                       "XDG_DOCUMENTS_DIR=" + (pasta / "docs").string(), "XDG_CACHE_HOME=" + (pasta / "cache").string(),
                       "XDG_CONFIG_HOME=" + (pasta / "config").string(), "XDG_RUNTIME_DIR=" + (pasta / "run").string(),
                       "VBT_MEDIR=1", "VBT_MEDIR_DESTINO=" + medida.string()});
    auto prazo = inicio + 60s;
    while (!fs::exists(medida) && Relogio::now() < prazo) std::this_thread::sleep_for(2ms);
    const double exec = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
    const std::string texto = teste::LerArquivo(medida);
    if (auto p = texto.find(':'); p != std::string::npos) medidas.push_back(std::stod(texto.substr(p + 1)));
    desdeExec.push_back(exec);
    std::printf("janela sob Xvfb, rodada %d: %s, desde o exec %.0f ms (residente da janela: %.1f MiB)\n", i + 1,
                texto.c_str(), exec, static_cast<double>(RssKiB(v.Pid())) / 1024);
    v.Sinal(SIGTERM);
    v.Esperar(20s);
  }
  if (!medidas.empty()) {
    std::printf("janela: telaProntaMs mediana %.0f (min %.0f), desde o exec mediana %.0f (min %.0f)\n",
                Percentil(medidas, 0.5), Percentil(medidas, 0), Percentil(desdeExec, 0.5), Percentil(desdeExec, 0));
  }
}

}  // namespace
}  // namespace verbeta

int main() {
  verbeta::MedirJanela();
  verbeta::MedirMemoria(0);
  verbeta::MedirMemoria(1000);
  verbeta::MedirPonte();
  verbeta::MedirSaltos();
}
