// O modo janela do executável: carrega o módulo da janela só agora e passa a vez a ele.
#include <dlfcn.h>

#include <filesystem>
#include <iostream>

#include "shell/janela.h"
#include "shell/modulo_janela.h"

namespace verbeta {

int ExecutarJanela(const OpcoesShell& opcoes, ConfiguracaoApp config, std::chrono::steady_clock::time_point inicio,
                   int escutaPedidos) {
  std::error_code erro;
  std::filesystem::path executavel = std::filesystem::read_symlink("/proc/self/exe", erro);
  std::filesystem::path modulo = executavel.parent_path() / kArquivoModuloJanela;
  // O módulo fica carregado até o processo terminar: fios do GTK e do WebKit podem durar até lá.
  void* biblioteca = erro ? nullptr : ::dlopen(modulo.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto* entrada = biblioteca ? reinterpret_cast<EntradaModuloJanela*>(::dlsym(biblioteca, kEntradaModuloJanela)) : nullptr;
  if (!entrada) {
    const char* motivo = ::dlerror();
    std::cerr << "Não foi possível abrir o Verbeta: o módulo da janela (" << modulo.string()
              << ") não pôde ser carregado" << (motivo ? std::string(": ") + motivo : std::string()) << "."
              << std::endl;
    return 0;
  }
  return entrada(&opcoes, &config, inicio.time_since_epoch().count(), escutaPedidos);
}

}  // namespace verbeta
