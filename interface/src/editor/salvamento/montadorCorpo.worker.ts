// Worker do salvamento: monta fora da thread principal o corpo de cada SalvarDocumento.
import { criarMontador, type PedidoCorpo } from './montadorCorpo';

const responder = criarMontador();
self.onmessage = (evento: MessageEvent<PedidoCorpo>) => {
  self.postMessage(responder(evento.data));
};
