// Documento pedido de fora (o arquivo com que o aplicativo foi aberto, ou outro entregue depois por uma
// segunda partida): aberto no editor como o escolhido em "Abrir um .vbt", assim que a página tem o estado.
import type { DocumentoAberto } from '../comum/tipos';
import { FALHA_GENERICA, type Ponte } from './ponte';

/** Busca o pedido à espera agora e a cada "abrir-pendente"; devolve quem encerra a assinatura. */
export function ligarAberturasPedidas(
  ponte: Pick<Ponte, 'abrirPendente' | 'aberturasPedidas'>,
  mostrar: (aberto: DocumentoAberto) => void,
  alertar: (mensagem: string) => void,
): () => void {
  const abrir = async () => {
    const r = await ponte.abrirPendente();
    // O núcleo já entregou o pedido: o resultado vale mesmo que a assinatura tenha acabado nesse meio-tempo.
    if (!r.ok) alertar(r.mensagem || FALHA_GENERICA);
    else if (r.valor) mostrar(r.valor);
  };
  const desligar = ponte.aberturasPedidas(() => void abrir());
  void abrir();
  return desligar;
}
