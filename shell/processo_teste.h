// Processo filho para os testes de ponta: stdin escrito e stdout lido por linhas, sinais e espera com prazo.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace verbeta::teste {

class Processo {
 public:
  // Inicia `programa` com os argumentos e as variáveis extras ("NOME=valor") somadas às do teste.
  Processo(const std::string& programa, const std::vector<std::string>& argumentos, const std::vector<std::string>& ambiente) {
    ::signal(SIGPIPE, SIG_IGN);  // um filho que fechou a entrada não derruba o teste
    int tubo[2], entrada[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) return;
    if (::pipe2(entrada, O_CLOEXEC) != 0) {
      ::close(tubo[0]);
      ::close(tubo[1]);
      return;
    }
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, tubo[1], 1);
    posix_spawn_file_actions_adddup2(&acoes, entrada[0], 0);
    std::vector<std::string> textos{programa};
    textos.insert(textos.end(), argumentos.begin(), argumentos.end());
    std::vector<char*> argv;
    for (auto& t : textos) argv.push_back(t.data());
    argv.push_back(nullptr);
    std::vector<std::string> amb;
    for (char** e = environ; *e; ++e) amb.emplace_back(*e);
    amb.insert(amb.end(), ambiente.begin(), ambiente.end());
    std::vector<char*> envp;
    for (auto& t : amb) envp.push_back(t.data());
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, programa.c_str(), &acoes, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acoes);
    ::close(tubo[1]);
    ::close(entrada[0]);
    saida_ = tubo[0];
    entrada_ = entrada[1];
  }
  ~Processo() {
    if (pid_ > 0 && !terminou_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (saida_ >= 0) ::close(saida_);
    if (entrada_ >= 0) ::close(entrada_);
  }
  Processo(const Processo&) = delete;
  Processo& operator=(const Processo&) = delete;

  bool Iniciou() const { return pid_ > 0; }
  int Pid() const { return pid_; }
  void Sinal(int sinal) { ::kill(pid_, sinal); }

  // Escreve na entrada padrão do filho; false quando ela já fechou.
  bool Escrever(std::string_view texto) {
    while (!texto.empty()) {
      ssize_t n = ::write(entrada_, texto.data(), texto.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      texto.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  // A próxima linha da saída padrão, ou nullopt quando o prazo passa ou a saída fecha.
  std::optional<std::string> Linha(std::chrono::milliseconds prazo) {
    auto fim = std::chrono::steady_clock::now() + prazo;
    for (;;) {
      if (auto p = buffer_.find('\n'); p != std::string::npos) {
        std::string linha = buffer_.substr(0, p);
        buffer_.erase(0, p + 1);
        return linha;
      }
      auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
      if (resta.count() <= 0) return std::nullopt;
      pollfd p{saida_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(resta.count())) <= 0) continue;
      char bloco[4096];
      ssize_t n = ::read(saida_, bloco, sizeof bloco);
      if (n <= 0) return std::nullopt;
      buffer_.append(bloco, static_cast<std::size_t>(n));
    }
  }

  // O código de saída, ou nullopt se não terminou dentro do prazo.
  std::optional<int> Esperar(std::chrono::milliseconds prazo) {
    auto fim = std::chrono::steady_clock::now() + prazo;
    while (std::chrono::steady_clock::now() < fim) {
      int status = 0;
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        terminou_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ::usleep(20'000);
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int saida_ = -1;
  int entrada_ = -1;
  bool terminou_ = false;
  std::string buffer_;
};

// Xvfb num número de tela livre (-displayfd), em `tela` (":N"); nullptr quando não há Xvfb.
inline std::unique_ptr<Processo> IniciarXvfb(std::string& tela) {
  if (std::system("command -v Xvfb > /dev/null 2>&1") != 0) return nullptr;
  auto x = std::make_unique<Processo>(
      "/usr/bin/Xvfb", std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1400x1000x24"},
      std::vector<std::string>{});
  auto numero = x->Linha(std::chrono::seconds(15));
  if (!numero) return nullptr;
  tela = ":" + *numero;
  return x;
}

// O ambiente de uma janela sob Xvfb com casa, configurações, dados e pastas do usuário dentro de `pasta`
// (a pasta de execução criada só para o dono, como o sistema faz), mais `extras`.
inline std::vector<std::string> AmbienteDaJanela(const std::filesystem::path& pasta, const std::string& tela,
                                                 std::vector<std::string> extras = {}) {
  std::filesystem::create_directories(pasta / "run");
  std::filesystem::permissions(pasta / "run", std::filesystem::perms::owner_all);
  std::vector<std::string> ambiente = {
      "DISPLAY=" + tela, "HOME=" + pasta.string(), "XDG_CONFIG_HOME=" + (pasta / "config").string(),
      "XDG_CACHE_HOME=" + (pasta / "cache").string(), "XDG_DATA_HOME=" + (pasta / "share").string(),
      "XDG_RUNTIME_DIR=" + (pasta / "run").string(), "LOCALAPPDATA=" + (pasta / "dados").string(),
      "XDG_DOCUMENTS_DIR=" + (pasta / "docs").string()};
  ambiente.insert(ambiente.end(), extras.begin(), extras.end());
  return ambiente;
}

}  // namespace verbeta::teste
