// Ponto de entrada da interface: instala o cliente da ponte e monta o quadro na página.
// O tema vem antes dos estilos de cada tela para que estes o refinem.
import './frame/tema.css';
import { StrictMode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { Aplicativo } from './frame/Aplicativo';
import { instalarPonte } from './frame/ponte';
import { tomarPrimeiroEstado } from './frame/primeiroEstado';

const ponte = instalarPonte();

const raiz = document.getElementById('raiz');
if (raiz) {
  // O estado pedido pelo shell costuma chegar antes deste script: montado com ele, o primeiro quadro já é a tela
  // inicial, sem passar pela de carregamento.
  void montar(raiz);
}

async function montar(raiz: HTMLElement) {
  const estadoInicial = ponte ? await tomarPrimeiroEstado() : null;
  const raizReact = createRoot(raiz);
  // Montado de uma vez (sem esperar a vez do agendador do React), e com os efeitos já rodados: o sinal de pronto
  // conta os dois quadros a partir do que pinta o estado, e não de um quadro depois dele.
  flushSync(() =>
    raizReact.render(
      <StrictMode>
        <Aplicativo estadoInicial={estadoInicial} />
      </StrictMode>,
    ),
  );
}
