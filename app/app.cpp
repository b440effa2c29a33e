// Ciclo de vida do App: início da sessão, guarda de início, sinal de pronto, fechamento e solturas.
#include "app/app.h"

#include <cstdlib>

#include "app/medicao.h"
#include "app/memoria.h"
#include "app/pastas_usuario.h"
#include "nucleo/json/escritor.h"
#include "nucleo/servico/conf_cliente.h"
#include "nucleo/servico/registros_json.h"

namespace verbeta {

namespace {

constexpr const char* kIniciando = "O aplicativo ainda está iniciando.";

std::string TextoJson(std::string_view texto) {
  std::string saida;
  json::EscreverTexto(saida, texto);
  return saida;
}

}  // namespace

App::App(ConfiguracaoApp config, Anfitriao& anfitriao, Relogio::time_point inicio_)
    : config_(std::move(config)), anfitriao_(anfitriao), inicio(inicio_) {
  if (!config_.pastaDados) config_.pastaDados = PastaDadosPadrao;
  if (!config_.pastaDocumentos) config_.pastaDocumentos = PastaDocumentosUsuario;
}

App::~App() {
  // A sessão pode ainda notificar enquanto seus fios terminam: ela sai antes do resto do App.
  partida_.store(nullptr);
}

void App::startup(Ctx ctx_) {
  ctx = std::move(ctx_);
  std::filesystem::path dados = config_.pastaDados();
  auto pastaDocumentos = config_.pastaDocumentos();
  if (!pastaDocumentos) {
    publicar({nullptr, pastaDocumentos.error()});
    return;  // sem pasta Documentos nem o tratador de soltura é registrado
  }
  auto sessao = abrirSessao(dados, *pastaDocumentos);
  if (sessao) {
    publicar({*sessao, std::nullopt});
  } else {
    publicar({nullptr, sessao.error()});
  }
  soltarRegistrado_.store(true);
}

Resultado<std::shared_ptr<Servico>> App::abrirSessao(const std::filesystem::path& dados,
                                                     const std::filesystem::path& documentosUsuario) {
  // O endereço que o administrador escolheu na instalação substitui o embutido; um arquivo errado impede a
  // abertura em vez de mandar o áudio a outro lugar.
  EnderecoServico endereco{config_.servidor, false};
  if (!config_.desenvolvimento && !config_.arquivoCliente.empty()) {
    auto lido = EnderecoDoArquivo(config_.servidor, config_.arquivoCliente);
    if (!lido) return Falha(lido.error());
    endereco = *lido;
  }
  auto sessao = Servico::NovaSessao({
      .pai = ctx,
      .dados = dados,
      .pastaDocumentos = (documentosUsuario / "Verbeta").string(),
      .servidor = endereco.servidor,
      .desenvolvimento = config_.desenvolvimento,
      .notificacao = [this](const EstadoApp& estado) { emitirEstado(estado); },
      .processador = config_.processador,
      // O token de acesso ao serviço vem do ambiente; a sessão só o guarda na memória.
      .token = std::getenv("VBT_TOKEN") ? std::getenv("VBT_TOKEN") : "",
      .servidorAdministrador = endereco.administrador,
  });
  if (sessao && config_.desenvolvimento && !config_.servidorForcado.empty()) {
    Configuracoes atuais = (*sessao)->Estado().Configuracoes;
    atuais.Servidor = config_.servidorForcado;
    if (auto ok = (*sessao)->Configurar(atuais); !ok) return Falha(ok.error());
  }
  return sessao;
}

void App::publicar(Partida partida) { partida_.store(std::make_shared<const Partida>(std::move(partida))); }

Resultado<std::shared_ptr<Servico>> App::guarda() const {
  auto partida = partida_.load();
  if (!partida) return Falha(kIniciando);
  if (partida->falha) return Falha(*partida->falha);
  return partida->servico;
}

void App::emitirEstado(const EstadoApp& estado) {
  auto texto = CodificarEstado(estado);
  if (texto) anfitriao_.Emitir("estado", std::move(*texto));
}

void App::shutdown() {
  auto partida = partida_.load();
  if (partida && partida->servico) partida->servico->Fechar();
}

void App::TelaPronta() {
  {
    std::lock_guard trava(mu);
    interfacePronta = true;
  }
  std::call_once(pronta, [this] {
    DevolverMemoriaLivre();
    MedirTelaPronta(inicio);
  });
}

bool App::antesFechar() {
  bool manter;
  {
    std::lock_guard trava(mu);
    manter = interfacePronta && !fechamentoAutorizado;
  }
  if (manter) anfitriao_.Emitir("fechar-app", "null");
  return manter;
}

void App::ConfirmarFechamento() {
  {
    std::lock_guard trava(mu);
    fechamentoAutorizado = true;
  }
  anfitriao_.PedirSaida();
}

void App::soltarArquivos(const std::vector<std::string>& caminhos) {
  if (!soltarRegistrado_.load()) return;
  auto aceitos = ArquivosSoltos(caminhos);
  if (!aceitos) {
    anfitriao_.Emitir("erro-drop", TextoJson(aceitos.error().texto()));
    return;
  }
  json::EscritorJson e;
  e.InicioLista();
  for (const auto& a : *aceitos) Escrever(e, a);
  e.FimLista();
  if (auto texto = e.Terminar()) anfitriao_.Emitir("arquivos", std::move(*texto));
}

}  // namespace verbeta
