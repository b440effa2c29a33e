// Forma JSON dos registros da sessão: o arquivo de estado (compacto) e o estado enviado à interface.
#pragma once

#include <string>
#include <string_view>

#include "nucleo/base/erro.h"
#include "nucleo/json/escritor.h"
#include "nucleo/json/leitor.h"
#include "nucleo/servico/registros.h"

namespace verbeta {

void Escrever(json::EscritorJson& e, const Configuracoes& c);
void Escrever(json::EscritorJson& e, const TrabalhoLocal& t);
void Escrever(json::EscritorJson& e, const RegistroTrabalho& r);
void Escrever(json::EscritorJson& e, const EstadoApp& estado);
void Escrever(json::EscritorJson& e, const ArquivoSelecionado& a);

json::Destino DestinoDe(Configuracoes& c);

Resultado<std::string> CodificarPersistencia(const std::vector<RegistroTrabalho>& trabalhos,
                                              const Configuracoes& config, const std::vector<Limpeza>& limpezas);
// O arquivo inteiro deve ser um único valor JSON; o erro é o do decodificador.
Resultado<Persistencia> DecodificarPersistencia(std::string_view texto);
Resultado<std::string> CodificarEstado(const EstadoApp& estado);

}  // namespace verbeta
