// Guarda da janela inteira: arquivo solto fora da área de importação não é aberto nem navegado pela página.

function levaArquivos(evento: DragEvent): boolean {
  return Array.from(evento.dataTransfer?.types ?? []).includes('Files');
}

export function instalarGuardaSoltar(janela: Window): () => void {
  const guardar = (evento: DragEvent) => {
    if (!levaArquivos(evento)) return;
    // A área de importação já tratou o evento antes; fora dela o cursor mostra que não se pode soltar.
    if (!evento.defaultPrevented && evento.type === 'dragover' && evento.dataTransfer) {
      evento.dataTransfer.dropEffect = 'none';
    }
    evento.preventDefault();
  };
  janela.addEventListener('dragover', guardar);
  janela.addEventListener('drop', guardar);
  return () => {
    janela.removeEventListener('dragover', guardar);
    janela.removeEventListener('drop', guardar);
  };
}
