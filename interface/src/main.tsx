// Ponto de entrada da interface: instala o cliente da ponte e monta o quadro na página.
// O tema vem antes dos estilos de cada tela para que estes o refinem.
import './frame/tema.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Aplicativo } from './frame/Aplicativo';
import { instalarPonte } from './frame/ponte';

instalarPonte();

const raiz = document.getElementById('raiz');
if (raiz) {
  createRoot(raiz).render(
    <StrictMode>
      <Aplicativo />
    </StrictMode>,
  );
}
