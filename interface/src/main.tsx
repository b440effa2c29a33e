// Ponto de entrada da interface: monta a aplicação na página.
import { createRoot } from 'react-dom/client';

const raiz = document.getElementById('raiz');
if (raiz) createRoot(raiz).render(<p>Verbeta</p>);
