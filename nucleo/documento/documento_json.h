// Forma JSON dos registros de documento: gravação na ordem dos campos e leitura pelas regras comuns.
//
// Os destinos de leitura (DestinoDe) servem também a quem lê esses registros dentro de outros arquivos
// ou respostas (o estado do serviço, o resultado de uma transcrição, os argumentos da ponte).
#pragma once

#include <string>
#include <string_view>

#include "nucleo/base/erro.h"
#include "nucleo/documento/documento.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"

namespace verbeta {

// O arquivo de documento: indentado com dois espaços, sem quebra de linha final.
Resultado<std::string> CodificarDocumento(const Documento& documento);
// Decodifica o primeiro valor JSON; o erro é o do decodificador (quem chama escolhe a mensagem).
Resultado<Documento> DecodificarDocumento(std::string_view texto);
Resultado<Documento> DecodificarDocumento(int fd);

void Escrever(json::EscritorJson& e, const Documento& d);
void Escrever(json::EscritorJson& e, const Midia& m);
void Escrever(json::EscritorJson& e, const Falante& f);
void Escrever(json::EscritorJson& e, const Segmento& s);
void Escrever(json::EscritorJson& e, const NovoTrabalho& n);

json::Destino DestinoDe(Documento& d);
json::Destino DestinoDe(Midia& m);
json::Destino DestinoDe(Falante& f);
json::Destino DestinoDe(Segmento& s);
json::Destino DestinoDe(Palavra& p);
json::Destino DestinoDe(ResultadoTranscricao& r);
json::Destino DestinoDe(NovoTrabalho& n);

}  // namespace verbeta
