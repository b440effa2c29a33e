// Fuzz das leituras de JSON vindas de fora: o documento, o arquivo de estado e as respostas do serviço.
//
// O primeiro byte escolhe a leitura; o resto é o texto. Além de não quebrar, cada leitura aceita precisa
// se regravar num texto que se lê de volta no mesmo valor (o que o núcleo grava, o núcleo relê).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/mman.h>
#include <unistd.h>

#include "nucleo/api/erro_api.h"
#include "nucleo/api/resposta_json.h"
#include "nucleo/api/trabalho.h"
#include "nucleo/documento/documento_json.h"
#include "nucleo/documento/validacao.h"
#include "nucleo/json/escritor.h"
#include "nucleo/servico/registros_json.h"

namespace {

using namespace verbeta;

[[noreturn]] void Falhar(const char* oque, const std::string& a, const std::string& b = {}) {
  std::fprintf(stderr, "%s\n--- primeiro ---\n%s\n--- segundo ---\n%s\n", oque, a.c_str(), b.c_str());
  std::abort();
}

// O documento como o repositório o lê (do arquivo aberto, em blocos) e como a ponte o recebe (do texto).
void Documento_(std::string_view texto) {
  std::string copia(texto);
  int fd = memfd_create("documento", MFD_CLOEXEC);
  if (fd < 0) return;
  if (::write(fd, copia.data(), copia.size()) != static_cast<ssize_t>(copia.size()) || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return;
  }
  auto doArquivo = DecodificarDocumento(fd);
  ::close(fd);
  auto doTexto = DecodificarDocumento(texto);
  if (doArquivo.has_value() != doTexto.has_value()) Falhar("arquivo e texto leem diferente", copia);
  if (!doTexto) return;
  (void)ValidarDocumento(*doTexto);
  auto gravado = CodificarDocumento(*doTexto);
  if (!gravado) return;
  auto doArquivoGravado = CodificarDocumento(*doArquivo);
  if (!doArquivoGravado || *doArquivoGravado != *gravado) Falhar("arquivo e texto leem valores diferentes", copia);
  auto relido = DecodificarDocumento(*gravado);
  if (!relido) Falhar("o documento gravado não se lê", *gravado, relido.error().texto());
  auto regravado = CodificarDocumento(*relido);
  if (!regravado || *regravado != *gravado)
    Falhar("o documento relido se grava diferente", *gravado, regravado.value_or(""));
}

void Estado(std::string_view texto) {
  auto lido = DecodificarPersistencia(texto);
  if (!lido) return;
  auto gravado = CodificarPersistencia(lido->Trabalhos, lido->Config, lido->Limpezas);
  if (!gravado) return;
  auto relido = DecodificarPersistencia(*gravado);
  if (!relido) Falhar("o estado gravado não se lê", *gravado, relido.error().texto());
  auto regravado = CodificarPersistencia(relido->Trabalhos, relido->Config, relido->Limpezas);
  if (!regravado || *regravado != *gravado)
    Falhar("o estado relido se grava diferente", *gravado, regravado.value_or(""));
}

std::optional<std::string> Gravar(const Trabalho& t) {
  json::EscritorJson e;
  Escrever(e, t);
  auto r = e.Terminar();
  return r ? std::optional(*r) : std::nullopt;
}

// A resposta de estado de um trabalho remoto.
void RespostaTrabalho(std::string_view texto) {
  Trabalho t;
  if (LerResposta(texto, DestinoDe(t)) != LeituraResposta::Ok) return;
  auto gravado = Gravar(t);
  if (!gravado) return;
  Trabalho relido;
  if (LerResposta(*gravado, DestinoDe(relido)) != LeituraResposta::Ok) Falhar("o trabalho gravado não se lê", *gravado);
  if (Gravar(relido) != gravado) Falhar("o trabalho relido se grava diferente", *gravado, Gravar(relido).value_or(""));
}

// O corpo de erro de uma resposta que falhou: nunca sem mensagem.
void CorpoErro(std::string_view texto) {
  ErroAPI e = ErroDoCorpo(texto, 500, "Mensagem padrão.");
  if (e.Mensagem.empty() || e.Status != 500) Falhar("erro sem mensagem ou com outro status", std::string(texto));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho == 0) return 0;
  std::string_view texto(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
  switch (dados[0] % 4) {
    case 0: Documento_(texto); break;
    case 1: Estado(texto); break;
    case 2: RespostaTrabalho(texto); break;
    case 3: CorpoErro(texto); break;
  }
  return 0;
}
