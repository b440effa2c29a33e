// Derruba a conexão de um pedido em andamento, sem resposta: a falha "derrubar" do serviço de referência.
#pragma once

namespace verbeta::referencia {

// Fecha nos dois sentidos o soquete TCP deste processo ligado a essas portas locais (loopback); o
// servidor HTTP não dá acesso ao soquete, então ele é achado pelas portas entre os descritores abertos.
void DerrubarConexao(int portaLocal, int portaRemota);

}  // namespace verbeta::referencia
