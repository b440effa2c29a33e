// App: o objeto do aplicativo que o shell vincula à página — ciclo de vida, protocolo de fechamento,
// métodos da ponte, registros de documentos e de áudio, e o endpoint de áudio.
//
// Fios: startup roda num fio próprio; cada método da ponte e cada pedido de áudio no fio de quem chama,
// vários ao mesmo tempo; antesFechar e DefinirMemoriaBaixa no fio principal da janela. `mu` guarda os
// dois mapas e as duas marcas do fechamento e nunca fica presa ao emitir um evento ou pedir a saída;
// SalvarDocumento a segura durante toda a gravação. A sessão e a falha do início são publicadas juntas,
// de uma vez, e lidas sem `mu`.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/anfitriao.h"
#include "app/http.h"
#include "nucleo/base/contexto.h"
#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"
#include "nucleo/servico/servico.h"

namespace verbeta {

// Configurações fixadas na compilação e os acessos à plataforma que os testes trocam.
struct ConfiguracaoApp {
  std::string servidor;           // endereço do serviço de transcrição embutido
  bool desenvolvimento = false;
  std::function<std::filesystem::path()> pastaDados;                      // vazio: LOCALAPPDATA/Verbeta
  std::function<Resultado<std::filesystem::path>()> pastaDocumentos;     // vazio: a pasta Documentos do usuário
  Servico::Processador processador;  // vazio: o pipeline
  // Só no modo de desenvolvimento: endereço que substitui o das configurações ao abrir (VBT_SERVIDOR).
  std::string servidorForcado;
  // Fora do desenvolvimento: o arquivo do administrador que pode trocar o endereço embutido; vazio: nenhum.
  std::filesystem::path arquivoCliente;
};

// A gravação que o endpoint de áudio pode servir, com o SHA-256 que o documento guarda (a chave dos picos).
struct AudioRegistrado {
  std::string caminho;
  std::string sha256;
};

struct DocumentoAberto {
  Documento documento;
  std::string audioUrl;  // vazio quando a gravação não está disponível
};

class App {
 public:
  using Relogio = std::chrono::steady_clock;

  App(ConfiguracaoApp config, Anfitriao& anfitriao, Relogio::time_point inicio);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Ciclo de vida.
  void startup(Ctx ctx);
  void shutdown();
  bool antesFechar();
  // Arquivos soltos sobre um alvo de soltura da janela; ignorado enquanto o início não registrou o tratador.
  void soltarArquivos(const std::vector<std::string>& caminhos);

  // Métodos da ponte.
  Resultado<EstadoApp> Estado();
  Resultado<std::vector<ArquivoSelecionado>> SelecionarArquivos();
  Resultado<std::vector<ArquivoSelecionado>> ArquivosSoltos(const std::vector<std::string>& caminhos);
  Resultado<void> Iniciar(const std::vector<std::string>& ids, const NovoTrabalho& novo);
  Resultado<void> Cancelar(const std::string& id);
  Resultado<void> Repetir(const std::string& id);
  // nullopt quando o diálogo foi cancelado.
  Resultado<std::optional<DocumentoAberto>> AbrirDocumento(const std::string& id);
  Resultado<void> SalvarDocumento(const Documento& documento);
  Resultado<std::string> ExportarDocumento(const std::string& id, const std::string& formato,
                                           const std::string& base64);
  Resultado<void> SalvarConfiguracoes(const Configuracoes& config);
  Resultado<std::string> EscolherPasta();
  void TelaPronta();
  void ConfirmarFechamento();
  // O documento pedido de fora (na linha de comando ou por uma segunda partida), aberto como o do diálogo de
  // AbrirDocumento; nullopt quando nenhum está à espera. Com guarda de início, que não consome o pedido.
  Resultado<std::optional<DocumentoAberto>> AbrirPendente();

  // Deixa `caminho` à espera de AbrirPendente (um pedido novo substitui o anterior) e avisa a página
  // ("abrir-pendente").
  void PedirAbertura(std::string caminho);

  // O endpoint de áudio: o tratador de reserva do servidor de arquivos da interface. "<endereço>/picos" dá os
  // picos da forma de onda da mesma gravação.
  RespostaHttp servirAudio(const PedidoHttp& pedido);

  Anfitriao& anfitriao() { return anfitriao_; }

 private:
  struct Partida {
    std::shared_ptr<Servico> servico;
    std::optional<Erro> falha;
  };

  // O endereço do serviço (o do administrador ou o embutido) e a sessão aberta com ele.
  Resultado<std::shared_ptr<Servico>> abrirSessao(const std::filesystem::path& dados,
                                                  const std::filesystem::path& documentosUsuario);
  // A guarda de início: a falha do início, "ainda está iniciando", ou a sessão.
  Resultado<std::shared_ptr<Servico>> guarda() const;
  void publicar(Partida partida);
  void emitirEstado(const EstadoApp& estado);
  std::optional<AudioRegistrado> audioRegistrado(const std::string& id);
  RespostaHttp servirPicos(const PedidoHttp& pedido, const AudioRegistrado& audio);
  Resultado<std::optional<DocumentoAberto>> registrarAberto(std::string caminhoDocumento, DocumentoComOrigem lido);

  ConfiguracaoApp config_;
  Anfitriao& anfitriao_;
  Ctx ctx;
  std::atomic<std::shared_ptr<const Partida>> partida_;
  std::atomic<bool> soltarRegistrado_{false};

  std::mutex mu;
  std::map<std::string, std::string> documentos;  // guardado por mu
  std::map<std::string, AudioRegistrado> audios;  // guardado por mu
  const Relogio::time_point inicio;
  std::once_flag pronta;
  bool interfacePronta = false;       // guardado por mu
  bool fechamentoAutorizado = false;  // guardado por mu
  std::string pendente;               // guardado por mu: documento à espera de AbrirPendente
};

}  // namespace verbeta
