// O tipo de mídia ("Content-Type") de um arquivo servido: pela extensão do nome, senão pelos primeiros bytes.
#pragma once

#include <string>
#include <string_view>

namespace verbeta {

// O tipo registrado para a extensão do nome (sem distinguir maiúsculas): a tabela do sistema
// (/etc/mime.types), depois uma tabela própria dos formatos aceitos; vazio quando nenhuma conhece.
// Thread-safe: a tabela do sistema é lida uma vez.
std::string TipoPorExtensao(std::string_view nomeArquivo);

// O tipo detectado nos primeiros bytes (até 512) pelas assinaturas comuns; "application/octet-stream"
// para binário desconhecido e "text/plain; charset=utf-8" para texto.
std::string TipoPorConteudo(std::string_view inicio);

}  // namespace verbeta
