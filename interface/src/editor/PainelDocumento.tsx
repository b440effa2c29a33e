// Provisório: painel do documento mínimo até o editor chegar; mostra só o estado vazio.
import type { Documento, DocumentoAberto } from '../comum/tipos';

export function PainelDocumento(props: {
  aberto: DocumentoAberto | null;
  abrirOutro: () => void;
  aoAlterar: (d: Documento) => void;
}) {
  return (
    <section className="painel">
      <h2>Seu documento, com cada fala no tempo certo</h2>
      <p>Abra um trabalho pronto ou um arquivo .vbt para conferir a transcrição.</p>
      <button type="button" className="botao-primario" onClick={props.abrirOutro}>
        Abrir documento .vbt
      </button>
    </section>
  );
}
